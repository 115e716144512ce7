#pragma once

#include <optional>
#include <string>
#include <vector>

#include "StorageAccounting/VolumeInfo.h"
#include "StorageAccounting/VolumeSources.h"

/// The mounted volumes, read from mountinfo and `statvfs` at every call; no state is kept.
/// Every function may be called from any thread. File systems known to answer are asked on the
/// calling thread; any other (`MountTable::mayHang`: FUSE, network and virtual-machine shares,
/// autofs, ...) on a thread of its own, and left out (or absent) when it does not answer within
/// `VolumeSources::networkTimeout`.
namespace pelx::Volumes {

/// The volumes a user works with: one per file system (btrfs subvolumes and bind mounts of one
/// file system are one volume, shown at "/" when it is mounted there, else at its first mount),
/// leaving out pseudo and system file systems (proc, tmpfs, overlay other than "/", snaps, ...),
/// mounts under /proc, /sys, /dev, /run (but /run/media), /boot, /efi and /snap, bind mounts of a
/// subfolder, mounts hidden under a later mount, and any whose capacity cannot be read. The
/// startup volume first, the others by name as composed text (NFC, compared by scalar value, so
/// upper case before lower case), names equal in that form in mount order. Empty when nothing
/// can be read.
[[nodiscard]] std::vector<VolumeInfo> mounted(const VolumeSources& sources = {});

/// The list of `mounted` as far as it can be read without waiting on a disk: the volumes of
/// file systems known to answer are asked on the calling thread, and no file system that may
/// hang is asked at all; such a volume is listed as `lastRead` holds it (its figures of the
/// last full reading) while the mount table still shows it at that mount point, and left out
/// until a reading of `mounted` brings it otherwise. What the main thread reads.
[[nodiscard]] std::vector<VolumeInfo> local(const std::vector<VolumeInfo>& lastRead,
                                            const VolumeSources& sources = {});

/// The mount point of each volume `mounted` may list, read from the mount table alone: nothing is
/// asked of any file system, so one that does not answer, or whose capacity cannot be read, is
/// named too. In mount order.
[[nodiscard]] std::vector<std::string> mountPoints(const VolumeSources& sources = {});

/// For each of `volumes`, whether it answers now: a file system known to answer at once, without
/// a call (judged by the kind it was listed with; the mount table says which one holds the home);
/// one that may hang when it reports its capacity within `sources.networkTimeout` (all of them
/// asked together, off the calling thread). Whatever may lie on a volume that does not answer is
/// left alone rather than waited for.
[[nodiscard]] std::vector<bool> answering(const std::vector<VolumeInfo>& volumes,
                                          const VolumeSources& sources = {});

/// Whether the file system holding `path` answers now, as `answering` asks: its mount is found
/// in the mount table by the path's text alone (an absolute path, nothing on it is touched), so
/// a dead mount never blocks the call. A path under no reachable mount answers.
[[nodiscard]] bool answersAt(const std::string& path, const VolumeSources& sources = {});

/// The volume mounted at exactly `mountPoint` (the visible mount there), or absent when nothing
/// is mounted there or its capacity cannot be read.
[[nodiscard]] std::optional<VolumeInfo> info(const std::string& mountPoint,
                                             const VolumeSources& sources = {});

/// The volume that holds `path` (links followed): the listed volume of its file system, else the
/// mount itself (a hidden one such as /boot/efi or a tmpfs). Absent when the path does not exist
/// or the capacity cannot be read.
[[nodiscard]] std::optional<VolumeInfo> containing(const std::string& path,
                                                   const VolumeSources& sources = {});

} // namespace pelx::Volumes
