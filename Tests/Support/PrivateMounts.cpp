/*
 * Moves the calling thread into its own mount namespace and makes mounts there, among them FUSE
 * mounts that nobody serves. Successful mounts are listed in mounted_ in the order made, and the
 * FUSE descriptors are kept open in silentServers_. A failure comes back as text; when the
 * constructor failed, its reason is what each mounting method returns. The destructor ends the
 * FUSE connections first and then detaches the list from its end.
 */
#include "Support/PrivateMounts.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace pelx::test {

PrivateMounts::PrivateMounts() {
    // The new namespace begins as a copy whose mounts may still propagate to the old one. Marking
    // the whole tree private cuts that link; without it, a test's mounts could appear outside.
    if (::unshare(CLONE_NEWNS) != 0)
        unavailable_ = std::string("no private mount namespace: ") + std::strerror(errno);
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        unavailable_ = std::string("mounts are shared: ") + std::strerror(errno);
}

PrivateMounts::~PrivateMounts() {
    hangUp();
    // Going backwards takes a mount that lies inside another before the outer one. MNT_DETACH also
    // works while files in the mount are still open.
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

std::optional<std::string> PrivateMounts::unmount(const std::string& target) {
    // Without MNT_DETACH a mount in use is refused. It then stays in mounted_, and the destructor
    // detaches it.
    if (::umount2(target.c_str(), 0) != 0) return std::string("cannot unmount: ") + std::strerror(errno);
    // Removes only the newest entry, as mounts can be stacked on one target. For {a, b, a}, `last`
    // stands on the final a; the base of a reverse iterator lies one past its element, so
    // std::next is needed to erase that a and not the position after it.
    if (const auto last = std::find(mounted_.rbegin(), mounted_.rend(), target); last != mounted_.rend())
        mounted_.erase(std::next(last).base());
    return std::nullopt;
}

std::optional<std::string> PrivateMounts::mountSilent(const std::string& target) {
    if (!unavailable_.empty()) return unavailable_;
    // This descriptor is the server's end of the connection. O_CLOEXEC keeps programs started by
    // the test from inheriting it and holding the connection open after hangUp.
    const int server = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (server < 0) return std::string("no FUSE device: ") + std::strerror(errno);
    // Nobody ever reads the device: the kernel's first request, and every later one, waits.
    const std::string options = "fd=" + std::to_string(server) + ",rootmode=40000,user_id=0,group_id=0";
    if (::mount("pelx-silent", target.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        // close may change errno, so the reason of the failed mount is taken first.
        const int error = errno;
        ::close(server);
        return std::string("cannot mount FUSE: ") + std::strerror(error);
    }
    // Kept open for the life of the mount: closing it would turn the endless wait into an error.
    silentServers_.push_back(server);
    mounted_.push_back(target);
    return std::nullopt;
}

std::optional<std::string> PrivateMounts::mountSilentDisk(const std::string& target) {
    if (!unavailable_.empty()) return unavailable_;
    // The disk's blocks: a file of the test's own, gone with its last user.
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/pelx-disk-XXXXXX";
    const int backing = ::mkostemp(name.data(), O_CLOEXEC);
    if (backing < 0) return std::string("no file for a disk: ") + std::strerror(errno);
    ::unlink(name.c_str());
    // A sparse file of 1 MiB.
    const bool sized = ::ftruncate(backing, 1 << 20) == 0;
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (!sized || control < 0) {
        const int error = errno;
        ::close(backing);
        return std::string("no loop device: ") + std::strerror(error);
    }
    // Another process may take the free device first: try the next one it names.
    std::string device;
    int disk = -1;
    for (int attempt = 0; attempt < 8 && disk < 0; ++attempt) {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) break;
        device = "/dev/loop" + std::to_string(number);
        disk = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
        loop_config config{};
        config.fd = static_cast<uint32_t>(backing);
        // Released by the kernel once the mount lets it go, however the test ends.
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (disk >= 0 && ::ioctl(disk, LOOP_CONFIGURE, &config) != 0) {
            ::close(disk);
            // Makes the loop try again, and after the last attempt tells the code below that there
            // is no disk.
            disk = -1;
        }
    }
    const int loopError = errno;
    ::close(control);
    ::close(backing);
    if (disk < 0) return std::string("no loop device: ") + std::strerror(loopError);
    const int server = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (server < 0) {
        const int error = errno;
        ::close(disk);
        return std::string("no FUSE device: ") + std::strerror(error);
    }
    const std::string options =
        "fd=" + std::to_string(server) + ",rootmode=40000,user_id=0,group_id=0,blksize=4096";
    // `disk` must still be open here. With autoclear, closing the last descriptor before the mount
    // holds the device would release it.
    const int mounted =
        ::mount(device.c_str(), target.c_str(), "fuseblk", MS_NOSUID | MS_NODEV, options.c_str());
    const int error = errno;
    ::close(disk);
    if (mounted != 0) {
        ::close(server);
        return std::string("cannot mount a FUSE block device: ") + std::strerror(error);
    }
    // From here the mount alone holds the loop device, and only the FUSE descriptor is left to
    // look after.
    silentServers_.push_back(server);
    mounted_.push_back(target);
    return std::nullopt;
}

void PrivateMounts::hangUp() {
    // Clearing the list matters because the destructor calls this again: a second close could hit
    // an unrelated file that has since been given the same number.
    for (const int server : silentServers_) ::close(server);
    silentServers_.clear();
}

} // namespace pelx::test
