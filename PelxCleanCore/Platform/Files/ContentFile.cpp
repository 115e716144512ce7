/*
 * Opens a regular file for content reads and, after a read, drops the pages it brought into the
 * page cache. Whether to drop is settled before the read: for random access by asking cachestat
 * about the range each time, for sequential access once for the whole file in advise. The
 * descriptor has a single owner, passed on by moves.
 */
#include "Platform/Files/ContentFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include "Platform/Files/RegularFile.h"

namespace pelx {

namespace {

// cachestat(2), Linux 6.5 and later; glibc has no wrapper yet. Same number on every
// architecture that uses the generic system-call table.
constexpr long cachestatSyscall = 451;

// The kernel reads this struct and fills Cachestat directly, so the order and width of their
// fields must stay as they are.
struct CachestatRange {
    uint64_t offset;
    uint64_t length;
};

struct Cachestat {
    uint64_t cached;
    uint64_t dirty;
    uint64_t writeback;
    uint64_t evicted;
    uint64_t recentlyEvicted;
};

int64_t pageSize() {
    static const int64_t size = ::sysconf(_SC_PAGESIZE);
    return size;
}

} // namespace

std::optional<ContentFile> ContentFile::open(const std::string& path) {
    struct stat status {};
    // O_NOATIME is refused (EPERM) on files the caller does not own; then open without it.
    OwnedDescriptor file = RegularFile::openAt(AT_FDCWD, path, &status, O_NOATIME);
    if (!file.valid() && errno == EPERM) file = RegularFile::openAt(AT_FDCWD, path, &status);
    if (!file.valid()) return std::nullopt;
    return ContentFile(file.release(), status.st_size, status.st_dev, status.st_ino);
}

ContentFile::ContentFile(ContentFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), access_(other.access_),
      cachedWhenAdvised_(other.cachedWhenAdvised_), size_(other.size_), device_(other.device_),
      inode_(other.inode_) {}

ContentFile& ContentFile::operator=(ContentFile&& other) noexcept {
    if (this != &other) {
        // The old descriptor is closed before the new one is taken over. Self-assignment is
        // skipped, as it would close the very one being kept.
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        size_ = other.size_;
        device_ = other.device_;
        inode_ = other.inode_;
        access_ = other.access_;
        cachedWhenAdvised_ = other.cachedWhenAdvised_;
    }
    return *this;
}

ContentFile::~ContentFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void ContentFile::advise(Access access) {
    access_ = access;
    if (access == Access::sequential) cachedWhenAdvised_ = isCached(0, size_);
    const int advice = access == Access::random ? POSIX_FADV_RANDOM : POSIX_FADV_SEQUENTIAL;
    (void)::posix_fadvise(descriptor_, 0, 0, advice);
}

bool ContentFile::isCached(int64_t offset, int64_t length) const {
    const int64_t end = std::min(offset + length, size_);
    // An empty range, or one past the end of the file, has no pages to look for, so an empty file
    // counts as cached.
    if (end <= offset) return true;
    const int64_t page = pageSize();
    // Counts each page the range touches, partial ones too: with 4,096-byte pages, offset 4,000
    // and length 200 touch 2 pages.
    const auto pages = static_cast<uint64_t>((end + page - 1) / page - offset / page);
    CachestatRange range{static_cast<uint64_t>(offset), static_cast<uint64_t>(end - offset)};
    Cachestat stat{};
    if (::syscall(cachestatSyscall, descriptor_, &range, &stat, 0) != 0) return false;
    return stat.cached >= pages;
}

ssize_t ContentFile::readAt(std::span<std::byte> into, int64_t offset) const {
    // Must be settled before pread, which would itself make the range cached.
    const bool wasCached = access_ == Access::sequential
                               ? cachedWhenAdvised_
                               : isCached(offset, static_cast<int64_t>(into.size()));
    const ssize_t count = ::pread(descriptor_, into.data(), into.size(), offset);
    // Nothing is dropped after a failed read, so errno stays as pread left it.
    if (count > 0 && !wasCached) {
        // Every page the read touched, partial ones at both ends included (the kernel would
        // keep those of an unaligned range).
        const int64_t first = offset / pageSize() * pageSize();
        // With 4,096-byte pages, 100 bytes read at offset 5,000 give the range 4,096 to 8,192.
        const int64_t end = (offset + count + pageSize() - 1) / pageSize() * pageSize();
        (void)::posix_fadvise(descriptor_, first, end - first, POSIX_FADV_DONTNEED);
    }
    return count;
}

} // namespace pelx
