#pragma once

#include <atomic>
#include <functional>

namespace pelx {

/// The cancel flag of one long-running worker: false at creation, set once, never cleared.
/// Read without a lock, so inner loops may test it per item or per chunk. The contract that
/// every worker built on it keeps is stated in Workers/WorkerStatus.h.
///
/// Threading: every member may be called from any thread at any time.
class CancelFlag {
public:
    CancelFlag() = default;
    CancelFlag(const CancelFlag&) = delete;
    CancelFlag& operator=(const CancelFlag&) = delete;

    /// Sets the flag for good and returns at once. A thread that then sees the flag set also
    /// sees everything the setting thread did before setting it.
    void set() noexcept { set_.store(true, std::memory_order_release); }
    [[nodiscard]] bool isSet() const noexcept { return set_.load(std::memory_order_acquire); }
    /// The flag as a cancellation test, for code that takes one as a callback (catalog
    /// discovery, full hashing). Valid while this flag lives.
    [[nodiscard]] std::function<bool()> test() const {
        return [this] { return isSet(); };
    }

private:
    std::atomic<bool> set_{false};
};

} // namespace pelx
