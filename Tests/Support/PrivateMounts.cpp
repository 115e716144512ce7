#include "Support/PrivateMounts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace pelx::test {

PrivateMounts::PrivateMounts() {
    if (::unshare(CLONE_NEWNS) != 0)
        unavailable_ = std::string("no private mount namespace: ") + std::strerror(errno);
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        unavailable_ = std::string("mounts are shared: ") + std::strerror(errno);
}

PrivateMounts::~PrivateMounts() {
    hangUp();
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
}

std::optional<std::string> PrivateMounts::mount(const char* source, const std::string& target,
                                                const char* type, unsigned long flags, const char* options) {
    if (!unavailable_.empty()) return unavailable_;
    if (::mount(source, target.c_str(), type, flags, options) != 0)
        return std::string("cannot mount: ") + std::strerror(errno);
    mounted_.push_back(target);
    return std::nullopt;
}

std::optional<std::string> PrivateMounts::mountSilent(const std::string& target) {
    if (!unavailable_.empty()) return unavailable_;
    const int server = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (server < 0) return std::string("no FUSE device: ") + std::strerror(errno);
    // Nobody ever reads the device: the kernel's first request, and every later one, waits.
    const std::string options = "fd=" + std::to_string(server) + ",rootmode=40000,user_id=0,group_id=0";
    if (::mount("pelx-silent", target.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        const int error = errno;
        ::close(server);
        return std::string("cannot mount FUSE: ") + std::strerror(error);
    }
    silentServers_.push_back(server);
    mounted_.push_back(target);
    return std::nullopt;
}

void PrivateMounts::hangUp() {
    for (const int server : silentServers_) ::close(server);
    silentServers_.clear();
}

} // namespace pelx::test
