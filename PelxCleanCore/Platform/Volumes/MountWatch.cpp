#include "Platform/Volumes/MountWatch.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pelx {

MountWatch::MountWatch(const std::string& procRoot, std::function<void()> changed)
    : changed_(std::move(changed)) {
    // Opened here, so a change made once the constructor returned is told: the kernel compares
    // the table's changes with those it last told this open file.
    table_ = ::open((procRoot + "/self/mountinfo").c_str(), O_RDONLY | O_CLOEXEC);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    if (table_ < 0 || stop_ < 0) return;
    thread_ = std::thread([this] { run(); });
}

MountWatch::~MountWatch() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        (void)!::write(stop_, &one, sizeof one);
        thread_.join();
    }
    if (table_ >= 0) ::close(table_);
    if (stop_ >= 0) ::close(stop_);
}

void MountWatch::run() {
    for (;;) {
        pollfd watched[2] = {{table_, POLLPRI, 0}, {stop_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[1].revents != 0) return;
        // A file that is no mount table (a test's copy) never wakes the poll.
        if ((watched[0].revents & (POLLPRI | POLLERR)) != 0)
            changed_();
        else if ((watched[0].revents & POLLNVAL) != 0)
            return;
    }
}

} // namespace pelx
