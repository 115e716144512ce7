#include "Support/PrivateMounts.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace pelx::test {

PrivateMounts::PrivateMounts() {
    if (::unshare(CLONE_NEWNS) != 0)
        unavailable_ = std::string("no private mount namespace: ") + std::strerror(errno);
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        unavailable_ = std::string("mounts are shared: ") + std::strerror(errno);
}

PrivateMounts::~PrivateMounts() {
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
}

std::optional<std::string> PrivateMounts::mount(const char* source, const std::string& target,
                                                const char* type, unsigned long flags) {
    if (!unavailable_.empty()) return unavailable_;
    if (::mount(source, target.c_str(), type, flags, nullptr) != 0)
        return std::string("cannot mount: ") + std::strerror(errno);
    mounted_.push_back(target);
    return std::nullopt;
}

} // namespace pelx::test
