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

// The deletion engine compares every copy it removes against the kept one, so the blocks live as
// long as the thread: a fresh zeroed pair per call made page faults most of a 600-copy cleanup's
// time on a loaded machine.
struct ComparisonBuffers {
    std::unique_ptr<char[]> first = std::make_unique_for_overwrite<char[]>(blockSize);
    std::unique_ptr<char[]> second = std::make_unique_for_overwrite<char[]>(blockSize);
};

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

    thread_local const ComparisonBuffers buffers;
    char* const firstBlock = buffers.first.get();
    char* const secondBlock = buffers.second.get();
    for (off_t offset = 0;;) {
        const ssize_t firstCount = readAt(first.get(), firstBlock, blockSize, offset);
        const ssize_t secondCount = readAt(second.get(), secondBlock, blockSize, offset);
        if (firstCount < 0 || secondCount < 0 || firstCount != secondCount) return false;
        if (firstCount == 0) return true;
        if (std::memcmp(firstBlock, secondBlock, static_cast<size_t>(firstCount)) != 0) return false;
        offset += firstCount;
    }
}

} // namespace pelx
