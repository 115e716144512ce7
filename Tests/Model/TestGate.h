#pragma once

#include <climits>
#include <condition_variable>
#include <mutex>

namespace pelx::test {

/// Holds worker threads at `pass()` until the test lets them through, one call per allowed
/// pass, so a test knows where background work stands while it acts. Open it before anything
/// that waits for the work, so a failed test leaves nothing waiting.
class TestGate {
public:
    void allow(int passes) {
        std::lock_guard hold(lock_);
        // Saturates, so a gate opened twice stays open instead of overflowing.
        allowed_ = passes > INT_MAX - allowed_ ? INT_MAX : allowed_ + passes;
        wake_.notify_all();
    }
    void open() { allow(INT_MAX / 2); }
    void pass() {
        std::unique_lock hold(lock_);
        ++arrivals_;
        wake_.wait(hold, [this] { return allowed_ > 0; });
        --allowed_;
    }

    /// How many passes have begun, let through or still waiting.
    int arrivals() {
        std::lock_guard hold(lock_);
        return arrivals_;
    }

private:
    std::mutex lock_;
    int arrivals_ = 0;
    std::condition_variable wake_;
    int allowed_ = 0;
};

} // namespace pelx::test
