#pragma once

#include <functional>
#include <string>
#include <thread>

namespace pelx {

/// Watches the mount table of the process for changes (a mount made, moved or detached), the way
/// the kernel signals them on `<procRoot>/self/mountinfo`: a poll for POLLPRI|POLLERR that wakes
/// only at a change, no loop that sleeps. `changed` is called on the watch's own thread after
/// each change (changes close together may be told once); it must not destroy the watch.
/// Made and destroyed on one thread; the destructor stops the watch and waits for its thread.
class MountWatch {
public:
    MountWatch(const std::string& procRoot, std::function<void()> changed);
    ~MountWatch();
    MountWatch(const MountWatch&) = delete;
    MountWatch& operator=(const MountWatch&) = delete;

    /// False when the table or the watch's own means could not be opened: nothing is told.
    [[nodiscard]] bool watching() const { return thread_.joinable(); }

private:
    void run();

    std::function<void()> changed_;
    int table_ = -1;
    int stop_ = -1; ///< an eventfd the destructor writes to end the poll
    std::thread thread_;
};

} // namespace pelx
