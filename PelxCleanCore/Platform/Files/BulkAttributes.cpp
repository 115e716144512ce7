/*
 * Turns the entries of an open folder into packed variable-length records in the caller's buffer.
 * read lists names with getdents64 and examines each with statx; writeRecord lays out the answer
 * through RecordWriter, adding extent-sharing figures for regular files when asked. An entry whose
 * statx fails still gets a record, carrying the error number. Between calls only the descriptor's
 * position is kept, so when the buffer fills up, read moves it back to the first entry not
 * delivered.
 */
#include "Platform/Files/BulkAttributes.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PrivateExtents.h"
#include "Platform/Files/RegularFile.h"
#include "Platform/Files/StatxMount.h"

namespace pelx::BulkAttributes {
namespace {

// AT_STATX_DONT_SYNC accepts cached attributes, so a network file system need not ask its server
// about each entry.
constexpr unsigned statxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
constexpr unsigned statxMask = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_BLOCKS |
                               STATX_MTIME | STATX_MNT_ID;

// Fixed part of the largest record: length, five returned sets, every attribute.
constexpr size_t maximumFixedRecord = 4 + 20 + 4 + 8 + 4 + 4 + 16 + 4 + 8 + 4 + 4 + 8 + 8 + 8 + 8 + 8;

uint32_t objectType(uint16_t mode) {
    switch (mode & S_IFMT) {
    case S_IFREG:
        return typeRegular;
    case S_IFDIR:
        return typeDirectory;
    case S_IFBLK:
        return typeBlockDevice;
    case S_IFCHR:
        return typeCharacterDevice;
    case S_IFLNK:
        return typeSymlink;
    case S_IFSOCK:
        return typeSocket;
    case S_IFIFO:
        return typeFifo;
    default:
        return 0;
    }
}

// Used when statx failed and the listing's type is all there is. File systems may report
// DT_UNKNOWN, which becomes 0.
uint32_t objectTypeFromDirent(unsigned char type) {
    switch (type) {
    case DT_REG:
        return typeRegular;
    case DT_DIR:
        return typeDirectory;
    case DT_BLK:
        return typeBlockDevice;
    case DT_CHR:
        return typeCharacterDevice;
    case DT_LNK:
        return typeSymlink;
    case DT_SOCK:
        return typeSocket;
    case DT_FIFO:
        return typeFifo;
    default:
        return 0;
    }
}

struct Sharing {
    int64_t privateSize = 0;
    uint64_t cloneID = 0;
    uint64_t flags = 0;
};

// The mount of the open folder `fd`, 0 when it cannot be told.
uint64_t folderMount(int fd) {
    struct statx own {};
    // An empty path with AT_EMPTY_PATH examines the descriptor itself. The returned mask is
    // checked because a kernel may leave the mount id out.
    return ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &own) == 0 &&
                   (own.stx_mask & STATX_MNT_ID)
               ? statxMountID(own)
               : 0;
}

// For a fixed a, different b give different results, because each step on b can be reversed.
// Swapping a and b changes the result.
uint64_t mix(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x9e3779b97f4a7c15ULL ^ b;
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 29);
}

// Extent map of one regular file; false when it cannot be had (the entry then carries no
// extended group, which reads as "not measured"). The entry may have been replaced since it was
// examined: only the same inode, still a regular file, is asked for its map.
bool measureSharing(int dirFd, const char* name, uint64_t inode, uint64_t size, int32_t device,
                    Sharing& out) {
    struct stat opened {};
    const OwnedDescriptor file = RegularFile::openAt(dirFd, name, &opened);
    if (!file.valid() || opened.st_ino != inode) return false;
    const std::optional<PrivateExtents::Sharing> map = PrivateExtents::sharing(file.get());
    if (!map) return false;
    out.privateSize = map->privateBytes;
    if (map->firstSharedPhysical) {
        // Files on one device whose first shared extent lies at the same physical address get the
        // same id. Setting the lowest bit keeps it from being 0, the value left for files that
        // share nothing.
        out.cloneID = mix(static_cast<uint32_t>(device), *map->firstSharedPhysical) | 1;
        out.flags |= extendedMayShareBlocks;
    }
    // A file may also end in a hole: size 8,192 with the last mapping ending at 4,096 counts as
    // sparse.
    if (map->hasHoles || map->mappedEnd < size) out.flags |= extendedSparse;
    return true;
}

// Writes one record front to back. The constructor skips the first 24 bytes, the length and the
// five sets, and finish fills them once both are known. It checks no bounds; read makes sure of
// the room beforehand.
class RecordWriter {
public:
    explicit RecordWriter(unsigned char* start) : start_(start), cursor_(start + 24) {}
    void put32(uint32_t value) { put(&value, 4); }
    void put64(uint64_t value) { put(&value, 8); }
    // The name reference is written now and its bytes once the fixed part is done.
    void nameReference() {
        reference_ = cursor_;
        cursor_ += 8;
    }
    size_t finish(const uint32_t sets[5], std::string_view name) {
        if (reference_ != nullptr) {
            // The offset counts from the reference, not from the record start. In an error record
            // the reference sits at byte 28 and the fixed part ends at 48; for the name "ab" the
            // offset is 20, the length 3, and padding brings the record from 51 to 52 bytes.
            const auto offset = static_cast<int32_t>(cursor_ - reference_);
            const auto length = static_cast<uint32_t>(name.size() + 1);
            std::memcpy(reference_, &offset, 4);
            std::memcpy(reference_ + 4, &length, 4);
            std::memcpy(cursor_, name.data(), name.size());
            cursor_[name.size()] = 0;
            cursor_ += name.size() + 1;
        }
        while ((cursor_ - start_) % 4 != 0) *cursor_++ = 0;
        const auto length = static_cast<uint32_t>(cursor_ - start_);
        std::memcpy(start_, &length, 4);
        std::memcpy(start_ + 4, sets, 20);
        return length;
    }

private:
    void put(const void* value, size_t width) {
        std::memcpy(cursor_, value, width);
        cursor_ += width;
    }
    unsigned char* start_;
    unsigned char* cursor_;
    unsigned char* reference_ = nullptr;
};

// One entry's record at `out` from its listing and its statx answer (`error` 0 or the error
// number); returns its length. `dirMount` is asked for only when a folder entry needs it.
size_t writeRecord(int dirFd, std::optional<uint64_t>& dirMount, const struct dirent64& dirent,
                   const struct statx& status, int error, bool extended, unsigned char* out) {
    const std::string_view name(dirent.d_name);
    // The order of the puts below is the record format: each field must match a bit in sets, or
    // readers misplace everything after it.
    uint32_t sets[5] = {commonReturnedAttributes | commonName, 0, 0, 0, 0};
    RecordWriter writer(out);
    if (error != 0) {
        // Only this entry failed: keep what the listing itself told.
        sets[0] |= commonError | commonObjectType | commonFileID;
        writer.put32(static_cast<uint32_t>(error));
        writer.nameReference();
        writer.put32(objectTypeFromDirent(dirent.d_type));
        writer.put64(dirent.d_ino);
        return writer.finish(sets, name);
    }
    const auto device = static_cast<int32_t>((status.stx_dev_major << 20) | status.stx_dev_minor);
    const uint32_t type = objectType(status.stx_mode);
    sets[0] |= commonDevice | commonObjectType | commonModified | commonFlags | commonFileID;
    writer.nameReference();
    writer.put32(static_cast<uint32_t>(device));
    writer.put32(type);
    writer.put64(static_cast<uint64_t>(status.stx_mtime.tv_sec));
    writer.put64(status.stx_mtime.tv_nsec);
    writer.put32((status.stx_attributes & STATX_ATTR_COMPRESSED) ? flagCompressed : 0);
    writer.put64(status.stx_ino);
    if (type == typeDirectory) {
        // The attribute bit means something only where the attributes mask says it is supported;
        // otherwise mount ids are compared below.
        bool mountRoot = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                         (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
        if (!mountRoot && (status.stx_mask & STATX_MNT_ID)) {
            // Looked up at most once per read call. An unknown mount is stored as 0, and the
            // comparison then reports no mount root.
            if (!dirMount) dirMount = folderMount(dirFd);
            mountRoot = *dirMount != 0 && statxMountID(status) != *dirMount;
        }
        sets[2] |= directoryMountStatus;
        writer.put32(mountRoot ? mountPoint : 0);
        return writer.finish(sets, name);
    }
    sets[3] |= fileLinkCount | fileTotalSize | fileAllocatedSize;
    writer.put32(status.stx_nlink);
    writer.put64(status.stx_size);
    // stx_blocks counts 512-byte units whatever the file system's block size: 8 blocks are 4,096
    // bytes.
    writer.put64(status.stx_blocks * 512);
    Sharing sharing;
    if (extended && type == typeRegular &&
        measureSharing(dirFd, dirent.d_name, status.stx_ino, status.stx_size, device, sharing)) {
        sets[4] |= extendedPrivateSize | extendedCloneID | extendedFlags;
        writer.put64(static_cast<uint64_t>(sharing.privateSize));
        writer.put64(sharing.cloneID);
        writer.put64(sharing.flags);
    }
    return writer.finish(sets, name);
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace

int read(int fd, bool extended, void* buffer, size_t size) {
    if (extended && !PrivateExtents::canShareBlocks(fd)) {
        errno = ENOTSUP;
        return -1;
    }
    std::optional<uint64_t> dirMount;
    auto* out = static_cast<unsigned char*>(buffer);
    size_t used = 0;
    int count = 0;
    off_t resume = 0;
    alignas(struct dirent64) std::array<char, 32768> listing;
    for (;;) {
        const auto got = ::getdents64(fd, listing.data(), listing.size());
        // Records already written are still delivered; a failed listing gives -1 only when there
        // are none.
        if (got < 0) return count > 0 ? count : -1;
        if (got == 0) return count;
        for (ssize_t at = 0; at < got;) {
            const auto* dirent = reinterpret_cast<const struct dirent64*>(listing.data() + at);
            if (!isDotOrDotDot(dirent->d_name)) {
                // The 4 covers the name's terminating zero and up to 3 bytes of padding.
                if (size - used < maximumFixedRecord + std::strlen(dirent->d_name) + 4) {
                    // Full: the next call starts again at this entry.
                    if (count == 0) {
                        errno = EINVAL;
                        return -1;
                    }
                    return ::lseek(fd, resume, SEEK_SET) < 0 ? -1 : count;
                }
                // Not filled when statx fails; writeRecord then returns before reading it.
                struct statx status;
                const int error =
                    ::statx(fd, dirent->d_name, statxFlags, statxMask, &status) == 0 ? 0 : errno;
                used += writeRecord(fd, dirMount, *dirent, status, error, extended, out + used);
                ++count;
            }
            at += dirent->d_reclen;
            // d_off is the position after this entry, so a full buffer resumes there with the next
            // one.
            resume = dirent->d_off;
        }
    }
}

} // namespace pelx::BulkAttributes
