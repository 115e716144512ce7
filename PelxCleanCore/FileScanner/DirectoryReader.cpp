#include "FileScanner/DirectoryReader.h"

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

namespace pelx::DirectoryReader {
namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr unsigned statxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
constexpr unsigned statxMask = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_BLOCKS |
                               STATX_MTIME | STATX_MNT_ID;

// Opens each "/"-separated component of `path` in turn from `fd` (which it closes), following
// links on the way but not as the last component.
int walkComponents(int fd, std::string_view path) {
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        if (end == at) {
            ++at;
            continue;
        }
        const std::string component(path.substr(at, end - at));
        at = end;
        const bool last = path.find_first_not_of('/', at) == std::string_view::npos;
        const int next = ::openat(fd, component.c_str(), folderFlags | (last ? O_NOFOLLOW : 0));
        const int error = errno;
        ::close(fd);
        if (next < 0) {
            errno = error;
            return -1;
        }
        fd = next;
    }
    return fd;
}

// The object type of a file type number: the mode's S_IFMT bits shifted down, which is also
// what a listing's d_type holds (DT_REG == S_IFREG >> 12 and so on).
uint32_t objectType(unsigned fileType) {
    static constexpr std::array<uint32_t, 16> types = [] {
        std::array<uint32_t, 16> table{};
        table[S_IFREG >> 12] = RawEntry::typeRegular;
        table[S_IFDIR >> 12] = RawEntry::typeDirectory;
        table[S_IFBLK >> 12] = RawEntry::typeBlockDevice;
        table[S_IFCHR >> 12] = RawEntry::typeCharacterDevice;
        table[S_IFLNK >> 12] = RawEntry::typeSymlink;
        table[S_IFSOCK >> 12] = RawEntry::typeSocket;
        table[S_IFIFO >> 12] = RawEntry::typeFifo;
        return table;
    }();
    return types[fileType & 15];
}

// The mount of the open folder `fd`, 0 when it cannot be told.
uint64_t folderMount(int fd) {
    struct statx own {};
    return ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &own) == 0 &&
                   (own.stx_mask & STATX_MNT_ID)
               ? statxMountID(own)
               : 0;
}

uint64_t mix(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x9e3779b97f4a7c15ULL ^ b;
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 29);
}

// Private size, clone id and extended flags of one regular file from its extent map; left
// unreported when the map cannot be had. The entry may have been replaced since it was
// examined: only the same inode, still a regular file, is asked for its map.
void measureSharing(int dirFd, const char* name, RawEntry& entry) {
    struct stat opened {};
    const OwnedDescriptor file = RegularFile::openAt(dirFd, name, &opened);
    if (!file.valid() || opened.st_ino != entry.fileID) return;
    const std::optional<PrivateExtents::Sharing> map = PrivateExtents::sharing(file.get());
    if (!map) return;
    entry.privateSize = map->privateBytes;
    if (map->firstSharedPhysical) {
        entry.cloneID = mix(static_cast<uint32_t>(entry.device), *map->firstSharedPhysical) | 1;
        entry.extFlags |= RawEntry::extendedMayShareBlocks;
    }
    if (map->hasHoles || map->mappedEnd < static_cast<uint64_t>(entry.logicalSize))
        entry.extFlags |= RawEntry::extendedSparse;
}

// Fills `entry` from its statx answer. `dirMount` is asked for only when a folder entry needs it.
void describe(int dirFd, std::optional<uint64_t>& dirMount, const struct statx& status, RawEntry& entry) {
    entry.device = static_cast<int32_t>((status.stx_dev_major << 20) | status.stx_dev_minor);
    entry.objType = objectType(status.stx_mode >> 12);
    entry.modified = status.stx_mtime.tv_sec;
    entry.bsdFlags = (status.stx_attributes & STATX_ATTR_COMPRESSED) ? RawEntry::flagCompressed : 0;
    entry.fileID = status.stx_ino;
    if (entry.objType == RawEntry::typeDirectory) {
        bool mountRoot = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                         (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
        if (!mountRoot && (status.stx_mask & STATX_MNT_ID)) {
            if (!dirMount) dirMount = folderMount(dirFd);
            mountRoot = *dirMount != 0 && statxMountID(status) != *dirMount;
        }
        entry.mountStatus = mountRoot ? RawEntry::mountPoint : 0;
        return;
    }
    entry.linkCount = status.stx_nlink;
    entry.logicalSize = static_cast<int64_t>(status.stx_size);
    entry.allocatedSize = static_cast<int64_t>(status.stx_blocks * 512);
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace

int open(const std::string& path) {
    const int fd = ::open(path.c_str(), folderFlags | O_NOFOLLOW);
    if (fd >= 0 || errno != ENAMETOOLONG) return fd;
    const int root = ::open("/", folderFlags);
    if (root < 0) return -1;
    return walkComponents(root, path);
}

int read(int fd, bool extended, DirectoryBatch& batch) {
    extended = extended && PrivateExtents::canShareBlocks(fd);
    std::optional<uint64_t> dirMount;
    alignas(struct dirent64) std::array<char, 32768> listing;
    for (;;) {
        const auto got = ::getdents64(fd, listing.data(), listing.size());
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t at = 0; at < got;) {
            const auto* dirent = reinterpret_cast<const struct dirent64*>(listing.data() + at);
            at += dirent->d_reclen;
            const char* name = dirent->d_name;
            if (isDotOrDotDot(name)) continue;
            struct statx status;
            const int error = ::statx(fd, name, statxFlags, statxMask, &status) == 0 ? 0 : errno;
            RawEntry& entry = batch.add(name);
            if (error == 0) {
                describe(fd, dirMount, status, entry);
                if (extended && entry.objType == RawEntry::typeRegular) measureSharing(fd, name, entry);
            } else {
                // Only this entry failed: keep what the listing itself told.
                entry.error = error;
                entry.objType = objectType(dirent->d_type);
                entry.fileID = dirent->d_ino;
            }
        }
    }
}

} // namespace pelx::DirectoryReader
