#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

namespace pelx {

/// A regular file opened for reading the way every content read of the system opens files:
/// without following a final symbolic link, close-on-exec, non-blocking (so a FIFO or device that
/// took the file's place can never hang the reader) and without touching the access time where
/// the caller may ask that. Anything but a regular file is refused before a byte is read.
///
/// Reads leave the page cache as they found it: pages a read brought in are dropped again
/// (`posix_fadvise` DONTNEED) while pages that were already cached stay, so hashing a large tree
/// neither evicts the user's working set nor slows a warm second search.
///
/// Move-only; the descriptor is closed with the object. One object is used by one thread.
class ContentFile {
public:
    enum class Access { random, sequential };

    /// The open file, or nothing with `errno` set: the path cannot be opened (ELOOP for a final
    /// symbolic link), `fstat` failed, or it is not a regular file (EINVAL).
    [[nodiscard]] static std::optional<ContentFile> open(const std::string& path);

    ContentFile(ContentFile&& other) noexcept;
    ContentFile& operator=(ContentFile&& other) noexcept;
    ContentFile(const ContentFile&) = delete;
    ContentFile& operator=(const ContentFile&) = delete;
    ~ContentFile();

    /// The size `fstat` reported at opening.
    [[nodiscard]] int64_t size() const { return size_; }
    [[nodiscard]] dev_t device() const { return device_; }
    [[nodiscard]] ino_t inode() const { return inode_; }

    /// Tells the kernel how the file will be read: read-ahead off for random (the default),
    /// doubled for sequential. Sequential reads bring in pages ahead of the one asked for, so
    /// from here on whether pages are kept is decided once for the whole file: kept when every
    /// page was cached now, else dropped behind each read. Call before reading.
    void advise(Access access);

    /// One `pread` of up to `into.size()` bytes at `offset`: the number of bytes read (0 at end
    /// of file), or -1 with `errno` set. Not retried on EINTR.
    [[nodiscard]] ssize_t readAt(std::span<std::byte> into, int64_t offset) const;

private:
    ContentFile(int descriptor, int64_t size, dev_t device, ino_t inode)
        : descriptor_(descriptor), size_(size), device_(device), inode_(inode) {}
    /// True when every page of the range is known to be cached; unknown counts as not cached.
    [[nodiscard]] bool isCached(int64_t offset, int64_t length) const;

    int descriptor_ = -1;
    Access access_ = Access::random;
    bool cachedWhenAdvised_ = false;
    int64_t size_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace pelx
