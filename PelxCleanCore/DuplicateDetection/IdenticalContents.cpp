#include "DuplicateDetection/IdenticalContents.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/RegularFile.h"

namespace pelx {

namespace {

constexpr size_t blockSize = 1 << 20;

ssize_t readAt(int fd, char* buffer, size_t count, off_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, count, offset);
        if (got >= 0 || errno != EINTR) return got;
    }
}

OwnedDescriptor openForComparison(const std::string& path, struct stat& status) {
    OwnedDescriptor file = RegularFile::openAt(AT_FDCWD, path, &status);
    if (file.valid()) (void)::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return file;
}

} // namespace

bool identicalContents(const std::string& a, const std::string& b) {
    struct stat firstStatus {};
    const OwnedDescriptor first = openForComparison(a, firstStatus);
    if (!first.valid()) return false;
    struct stat secondStatus {};
    const OwnedDescriptor second = openForComparison(b, secondStatus);
    if (!second.valid()) return false;
    if (firstStatus.st_size != secondStatus.st_size) return false;
    if (firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino) return true;

    const auto firstBlock = std::make_unique<char[]>(blockSize);
    const auto secondBlock = std::make_unique<char[]>(blockSize);
    for (off_t offset = 0;;) {
        const ssize_t firstCount = readAt(first.get(), firstBlock.get(), blockSize, offset);
        const ssize_t secondCount = readAt(second.get(), secondBlock.get(), blockSize, offset);
        if (firstCount < 0 || secondCount < 0 || firstCount != secondCount) return false;
        if (firstCount == 0) return true;
        if (std::memcmp(firstBlock.get(), secondBlock.get(), static_cast<size_t>(firstCount)) != 0)
            return false;
        offset += firstCount;
    }
}

} // namespace pelx
