/*
 * Measures how much of a file is shared by walking the kernel's extent map in batches.
 * `privateBytes` asks `canShareBlocks` first and has `sharing` read the map only when the answer
 * is yes. In that walk `mappedEnd` is both a result and the offset at which the next batch starts.
 */
#include "Platform/Files/PrivateExtents.h"

#include <array>
#include <cstring>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>

namespace pelx::PrivateExtents {
namespace {

constexpr long bcachefsMagic = 0xca451a4e;
constexpr uint32_t xfsGeometryReflink = 1u << 20;

// The legacy XFS geometry call; its flags word tells whether reflink is on.
struct XfsGeometryV1 {
    // Field order and sizes must match what the kernel fills in. The struct's size also goes into
    // the request number below, so a changed member could change the call itself.
    uint32_t blocksize, rtextsize, agblocks, agcount, logblocks, sectsize, inodesize, imaxpct;
    uint64_t datablocks, rtblocks, rtextents, logstart;
    unsigned char uuid[16];
    uint32_t sunit, swidth;
    int32_t version;
    uint32_t flags, logsectsize, rtsectsize, dirblocksize;
};
constexpr unsigned long xfsIocFsGeometryV1 = _IOR('X', 100, XfsGeometryV1);

constexpr uint32_t extentsPerCall = 64;

} // namespace

bool canShareBlocks(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    if (fs.f_type == BTRFS_SUPER_MAGIC || fs.f_type == bcachefsMagic) return true;
    // The type alone does not settle it for XFS, where reflink is a feature of the individual file
    // system; a failed geometry call counts as no.
    if (fs.f_type != XFS_SUPER_MAGIC) return false;
    XfsGeometryV1 geometry{};
    return ::ioctl(fd, xfsIocFsGeometryV1, &geometry) == 0 && (geometry.flags & xfsGeometryReflink) != 0;
}

std::optional<Sharing> sharing(int fd) {
    // struct fiemap ends in an array without a size of its own, so the header and room for 64
    // extents share one aligned buffer.
    alignas(struct fiemap)
        std::array<unsigned char, sizeof(struct fiemap) + extentsPerCall * sizeof(struct fiemap_extent)>
            storage{};
    auto* map = reinterpret_cast<struct fiemap*>(storage.data());
    Sharing result;
    for (bool last = false; !last;) {
        std::memset(storage.data(), 0, storage.size());
        map->fm_start = result.mappedEnd;
        map->fm_length = FIEMAP_MAX_OFFSET - result.mappedEnd;
        map->fm_extent_count = extentsPerCall;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0) return std::nullopt;
        // Empty files and a range holding only a hole return no extent, and so no LAST flag to end
        // the loop.
        if (map->fm_mapped_extents == 0) break;
        for (uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
            const struct fiemap_extent& extent = map->fm_extents[i];
            // Unshared extents at 0 to 4096 and 8192 to 12288 set `hasHoles`, since 8192 is past
            // 4096, and end with `mappedEnd` 12288 and 8192 private bytes.
            if (extent.fe_logical > result.mappedEnd) result.hasHoles = true;
            result.mappedEnd = extent.fe_logical + extent.fe_length;
            if (!(extent.fe_flags & FIEMAP_EXTENT_SHARED))
                result.privateBytes += static_cast<int64_t>(extent.fe_length);
            else if (!result.firstSharedPhysical)
                result.firstSharedPhysical = extent.fe_physical;
            if (extent.fe_flags & FIEMAP_EXTENT_LAST) last = true;
        }
    }
    return result;
}

std::optional<int64_t> privateBytes(int fd) {
    if (!canShareBlocks(fd)) return std::nullopt;
    const std::optional<Sharing> map = sharing(fd);
    return map ? std::optional<int64_t>(map->privateBytes) : std::nullopt;
}

} // namespace pelx::PrivateExtents
