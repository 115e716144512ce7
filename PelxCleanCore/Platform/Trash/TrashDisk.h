#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Trash/TrashFolder.h"
#include "Platform/Trash/TrashVolume.h"
#include "Platform/Trash/TrashedFile.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// Knowing again the disk a Trash slot was noted or recorded on, wherever it is mounted now: the
/// one decision the settle of a killed move and Put Back both take. A disk is the noted one only
/// on a positive proof; anything else is `unproven` and decides nothing.
///
/// A UUID (or an id a kind makes from its superblock's) names a disk, but a cloned stick carries
/// its original's: a noted slot whose entry is another item's, or the noted item's written at
/// another time, is on another disk (or was taken by another program: the same, as nothing tells
/// the two apart). Where neither the note nor the disk carries a UUID (no udev
/// links; kinds whose id is made from the device number), the slot proves it: the entry this run
/// wrote (the noted path and deletion date) and, when `files/` holds the slot, not positively
/// another file; or the noted file itself beside an entry whose text was lost. Stateless; any
/// thread.
class TrashDisk {
public:
    /// What the noted slot holds on a disk, as read there.
    struct Slot {
        enum class Entry {
            none,    ///< no `.trashinfo` for the slot
            empty,   ///< an empty one: a run ended between reserving it and writing it
            named,   ///< one that names the noted item, its date unknown to the note
            ours,    ///< one that names the noted item with the noted deletion date
            another, ///< one naming another item, or the noted item deleted at another time
            damaged, ///< one that names nothing readable
        };
        Entry entry = Entry::none;
        bool filed = false;       ///< `files/` holds the slot
        bool anotherFile = false; ///< the slot's file is positively not the noted one
        /// The slot's file is positively the noted one: its inode and birth time, on a kind that
        /// keeps both through a rename; for a noted file with neither birth time nor deletion
        /// date, its inode beside an entry naming the item, on such a disk named by its UUID.
        bool notedFile = false;
    };
    enum class Verdict { noted, another, unproven };

    /// Whether `now`, a disk whose slot holds `slot`, is the disk `noted` names; `fromBlockDevice`
    /// when its mount is made from a block device (`DiskUuid::names`), where a device number, or
    /// an id made from it, may be another disk's. Elsewhere (memory, overlay, FUSE file systems)
    /// the device number or id says, as `TrashVolume::isSame`.
    [[nodiscard]] static Verdict recognise(const TrashVolume& noted, const TrashVolume& now,
                                           bool fromBlockDevice, const Slot& slot);
    /// Whether a disk away from a record's place, whose slot holds `slot`, is the disk of a record
    /// that names none (made before records kept their disk): only the slot can say. The noted
    /// file there (`Slot::notedFile`) or the entry its run wrote (the noted path and deletion
    /// date) beside a file not positively another proves it; another entry or another file
    /// disproves it. Two disks proven so are clones: the caller tells that.
    [[nodiscard]] static Verdict recogniseBySlot(const Slot& slot);

    /// What the entry `contents` (nothing when there is none) says of the noted item at
    /// `originalPath` deleted at `deleted`, read as the Trash `folder` reads its `Path` values.
    [[nodiscard]] static Slot::Entry entryOf(const std::optional<std::string>& contents,
                                             const TrashFolder& folder, const std::string& originalPath,
                                             const std::optional<std::string>& deleted);

    /// A mount the noted disk may be at now: its mount point, the disk's volume there, and
    /// whether it is made from a block device.
    struct Mount {
        std::string top;
        TrashVolume volume;
        bool fromBlockDevice = false;
        bool wholeDisk = false; ///< its root mounted: the disk's top, which every place is read against
    };
    /// Every mount that answers through `places` and is of the kind `noted` names and not another
    /// disk by its UUID: where the noted disk may be now, each once by its mount point. Only disks
    /// made from a block device (asked through the resolver's time-out where they may hang) and
    /// mounts known to answer are looked at.
    [[nodiscard]] static std::vector<Mount> mountsLike(const TrashVolume& noted,
                                                       platform::PlaceResolver& places);
    /// Every mount made from a block device that answers through `places`, each once by its mount
    /// point: where the disk of a record that names none may be now.
    [[nodiscard]] static std::vector<Mount> blockDisks(platform::PlaceResolver& places);

    /// `path` read against the disk's top `now` instead of the noted `top` (unchanged when it does
    /// not lie under `top`).
    [[nodiscard]] static std::string movedTop(const std::string& path, const std::string& top,
                                              const std::string& now);
};

} // namespace pelx
