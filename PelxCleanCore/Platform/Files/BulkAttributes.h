#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace pelx::BulkAttributes {

// Linux stand-in for a bulk attribute call: one call fills a buffer with packed records, one per
// folder entry ("." and ".." left out), in the layout below. Entries come from getdents64 and
// one statx per entry (never following a link, never triggering an automount, never syncing).
//
// Record layout, native byte order, every field 4-byte aligned (64-bit fields may be unaligned):
//   u32 record length (to the start of the next record)
//   u32 returned sets: common, volume, directory, file, fork (extended common)
//   then, each only when its bit is set, in this order:
//   u32 error | name reference (i32 offset from the reference itself, u32 length with the
//   terminating zero) | u32 device | u32 object type | i64 seconds + i64 nanoseconds modified |
//   u32 flags | u64 file id | u32 mount status | u32 link count | i64 logical size |
//   i64 allocated size | i64 private size | u64 clone id | u64 extended flags
//   and the name bytes with their terminating zero in the record's variable part.

inline constexpr uint32_t commonReturnedAttributes = 0x80000000;
inline constexpr uint32_t commonError = 0x20000000;
inline constexpr uint32_t commonFileID = 0x02000000;
inline constexpr uint32_t commonFlags = 0x00040000;
inline constexpr uint32_t commonModified = 0x00000400;
inline constexpr uint32_t commonObjectType = 0x00000008;
inline constexpr uint32_t commonDevice = 0x00000002;
inline constexpr uint32_t commonName = 0x00000001;
inline constexpr uint32_t directoryMountStatus = 0x4;
inline constexpr uint32_t fileLinkCount = 0x1;
inline constexpr uint32_t fileTotalSize = 0x2;
inline constexpr uint32_t fileAllocatedSize = 0x4;
inline constexpr uint32_t extendedPrivateSize = 0x8;
inline constexpr uint32_t extendedCloneID = 0x100;
inline constexpr uint32_t extendedFlags = 0x200;

/// Object types.
inline constexpr uint32_t typeRegular = 1;
inline constexpr uint32_t typeDirectory = 2;
inline constexpr uint32_t typeBlockDevice = 3;
inline constexpr uint32_t typeCharacterDevice = 4;
inline constexpr uint32_t typeSymlink = 5;
inline constexpr uint32_t typeSocket = 6;
inline constexpr uint32_t typeFifo = 7;

/// Flag bits: compressed by the file system; content not present locally (never on Linux).
inline constexpr uint32_t flagCompressed = 0x20;
inline constexpr uint32_t flagDataless = 0x40000000;
/// Extended flag bits: may share blocks with a clone; has holes.
inline constexpr uint64_t extendedMayShareBlocks = 0x1;
inline constexpr uint64_t extendedSparse = 0x10;
/// Mount status bit: the folder is the root of a mount other than its parent folder's.
inline constexpr uint32_t mountPoint = 0x1;

/// The buffer every caller passes: 256 KiB, room for a few thousand entries per call.
inline constexpr size_t bufferSize = 262'144;

/// Fills `buffer` with as many records of the open folder `fd` as fit and returns their count;
/// 0 when the folder is finished; -1 with errno set on failure (ENOTSUP when `extended` is
/// asked of a file system that cannot share blocks, EINVAL when not even one record fits).
/// Each call continues where the previous call on the same descriptor stopped. With
/// `extended`, regular files carry private size, clone id and extended flags, from FIEMAP
/// (btrfs, XFS with reflink, bcachefs only). Any thread may call it on its own descriptor.
[[nodiscard]] int read(int fd, bool extended, void* buffer, size_t size);

/// The shape of `read`, so the scanner can be given a fake in tests.
using Function = std::function<int(int fd, bool extended, void* buffer, size_t size)>;

} // namespace pelx::BulkAttributes
