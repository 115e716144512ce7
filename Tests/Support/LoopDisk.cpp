#include "Support/LoopDisk.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pelx::test {

LoopDisk::LoopDisk(const std::vector<std::string>& mkfs, off_t size) {
    const char* folder = std::getenv("TMPDIR");
    std::string image = std::string(folder && *folder ? folder : "/tmp") + "/pelx-image-XXXXXX";
    const int backing = ::mkostemp(image.data(), O_CLOEXEC);
    if (backing < 0) {
        unavailable_ = std::string("no file for a disk: ") + std::strerror(errno);
        return;
    }
    std::string command = "PATH=\"$PATH:/usr/sbin:/sbin\"";
    for (const std::string& word : mkfs) command += " '" + word + "'";
    command += " '" + image + "' >/dev/null 2>&1";
    const bool made = ::ftruncate(backing, size) == 0 && std::system(command.c_str()) == 0;
    // The blocks go with their last user.
    ::unlink(image.c_str());
    const int control = made ? ::open("/dev/loop-control", O_RDWR | O_CLOEXEC) : -1;
    if (control < 0) {
        ::close(backing);
        unavailable_ =
            made ? std::string("no loop device: ") + std::strerror(errno) : "cannot run " + mkfs.front();
        return;
    }
    // Another process may take the free device first: try the next one it names.
    for (int attempt = 0; attempt < 8 && disk_ < 0; ++attempt) {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) break;
        device_ = "/dev/loop" + std::to_string(number);
        disk_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
        loop_config config{};
        config.fd = static_cast<uint32_t>(backing);
        // Released by the kernel once this and every mount let it go, however the test ends.
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (disk_ >= 0 && ::ioctl(disk_, LOOP_CONFIGURE, &config) != 0) {
            ::close(disk_);
            disk_ = -1;
        }
    }
    const int error = errno;
    ::close(control);
    ::close(backing);
    if (disk_ < 0) unavailable_ = std::string("no loop device: ") + std::strerror(error);
}

LoopDisk::~LoopDisk() {
    if (disk_ >= 0) ::close(disk_);
}

} // namespace pelx::test
