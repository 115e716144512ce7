/*
 * Makes a nameless image file, fills it either with a mkfs tool or with the bytes of another
 * LoopDisk, and passes its descriptor to attach, which binds it to a loop device. Each step that
 * fails records its reason in unavailable_ and ends the construction, so nothing is thrown for a
 * missing tool or device. The open descriptor in disk_ holds the loop device until the destructor
 * closes it.
 */
#include "Support/LoopDisk.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace pelx::test {

namespace {

/// The template of a new image file's name, in the test's temporary folder.
std::string imageName() {
    const char* folder = std::getenv("TMPDIR");
    // mkostemp replaces the six X in place, so the caller's string then holds the real path.
    return std::string(folder && *folder ? folder : "/tmp") + "/pelx-image-XXXXXX";
}

} // namespace

LoopDisk::LoopDisk(const std::vector<std::string>& mkfs, off_t size) {
    std::string image = imageName();
    const int backing = ::mkostemp(image.data(), O_CLOEXEC);
    if (backing < 0) {
        unavailable_ = std::string("no file for a disk: ") + std::strerror(errno);
        return;
    }
    // The words {"mkfs.ext4", "-q"} become 'mkfs.ext4' '-q' '<image>' behind a PATH that also
    // covers the sbin folders. The quotes keep spaces within a word, so a word must not contain a
    // single quote itself.
    std::string command = "PATH=\"$PATH:/usr/sbin:/sbin\"";
    for (const std::string& word : mkfs) command += " '" + word + "'";
    command += " '" + image + "' >/dev/null 2>&1";
    // The file gets its size first, because the tool takes the size of the file system from it.
    const bool made = ::ftruncate(backing, size) == 0 && std::system(command.c_str()) == 0;
    // The blocks go with their last user.
    ::unlink(image.c_str());
    if (!made) {
        ::close(backing);
        unavailable_ = "cannot run " + mkfs.front();
        return;
    }
    attach(backing);
}

LoopDisk::LoopDisk(CopyOf copy) {
    if (!copy.original.unavailable_.empty()) {
        unavailable_ = copy.original.unavailable_;
        return;
    }
    std::string image = imageName();
    const int backing = ::mkostemp(image.data(), O_CLOEXEC);
    if (backing < 0) {
        unavailable_ = std::string("no file for a disk: ") + std::strerror(errno);
        return;
    }
    ::unlink(image.c_str());
    // The original's image has lost its name, so its bytes are read through its loop device.
    const int from = ::open(copy.original.device_.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> block(1 << 20);
    // Ends at 0 only when the device was read to its end and every block written; a failed open or
    // read, or a short write, leaves -1.
    ssize_t got = from < 0 ? -1 : 0;
    while (from >= 0 && (got = ::read(from, block.data(), block.size())) > 0)
        if (::write(backing, block.data(), static_cast<size_t>(got)) != got) {
            got = -1;
            break;
        }
    const int error = errno;
    if (from >= 0) ::close(from);
    if (got != 0) {
        ::close(backing);
        unavailable_ = std::string("cannot copy the disk: ") + std::strerror(error);
        return;
    }
    attach(backing);
}

// The loop device keeps its own reference to the image once configured, so `backing` can be closed
// on success as well as on failure.
void LoopDisk::attach(int backing) {
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
        ::close(backing);
        unavailable_ = std::string("no loop device: ") + std::strerror(errno);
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
            // Back to -1, so that the loop goes on to another attempt and the destructor does not
            // close the number again.
            disk_ = -1;
        }
    }
    // Saved because the two closes may change errno.
    const int error = errno;
    ::close(control);
    ::close(backing);
    if (disk_ < 0) unavailable_ = std::string("no loop device: ") + std::strerror(error);
}

LoopDisk::~LoopDisk() {
    if (disk_ >= 0) ::close(disk_);
}

} // namespace pelx::test
