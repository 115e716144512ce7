#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Trash/Trash.h"
#include "Platform/Trash/TrashDisk.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// What the Trash at one place shows of a noted slot: the Trash of a noted move read against the
/// disk's top at that place (the noted one, or where the disk may be mounted now), the slot's
/// entry and file, and whether the disk there is the noted one (`TrashDisk::recognise`; a note
/// with no volume, from an older version, is taken at its place, and known elsewhere by its slot
/// alone). Every look goes through the
/// place resolver: a mount that does not answer is not opened. One thread at a time.
class TrashLook {
public:
    enum class State {
        unread,  ///< the place does not answer, or the Trash there cannot be read
        noTrash, ///< the Trash folder, or its `files/`, is not there
        read,    ///< the slot was read: see `slot` and `verdict`
    };

    /// Looks at the Trash `noted` (of the noted move `move`) as it lies at the disk's top `top`.
    TrashLook(const Trash::NotedMove& move, const TrashFolder& noted, const std::string& top,
              platform::PlaceResolver& places);

    /// The looks at every other place the noted disk of a volume's Trash may be mounted at now
    /// (`TrashDisk::mountsLike`: the whole of a file system of its kind), each read; none for the
    /// home's Trash or a note with no volume.
    [[nodiscard]] static std::vector<TrashLook>
    elsewhere(const Trash::NotedMove& move, const TrashFolder& noted, platform::PlaceResolver& places);
    /// For a record that names no disk (made before records kept it) of a volume's Trash: the
    /// looks at every other whole disk made from a block device (`TrashDisk::blockDisks`), each
    /// read, the disk there known by its slot alone (`TrashDisk::recogniseBySlot`); none for the
    /// home's Trash.
    [[nodiscard]] static std::vector<TrashLook>
    onEveryDisk(const Trash::NotedMove& move, const TrashFolder& noted, platform::PlaceResolver& places);

    /// Removes the slot's entry (read, so it is the one `slot` describes). False when it stays.
    [[nodiscard]] bool removeEntry() const;
    /// Writes the entry of the noted item deleted at `deleted` into the slot's empty entry, whose
    /// text was lost (a power cut once its name, not yet its text, was on the disk). False when it
    /// is not written.
    [[nodiscard]] bool rewriteEntry(const std::string& deleted) const;

    State state = State::unread;
    TrashFolder folder;                  ///< the Trash at this place
    std::string slotPath;                ///< the slot at this place ("<trash>/files/<slot>")
    std::string original;                ///< the item's place, read against this place's top
    TrashVolume volume;                  ///< the disk at this place, once the Trash folder was opened
    std::optional<std::string> contents; ///< the slot's entry; nothing when there is none
    TrashDisk::Slot slot;
    bool namesPath = false; ///< the entry names the noted item, whatever its date
    TrashedFile filed;      ///< the slot's file, when `slot.filed`
    TrashDisk::Verdict verdict = TrashDisk::Verdict::unproven;

private:
    /// The looks at each of `mounts` that is a whole disk away from the noted place, each read.
    [[nodiscard]] static std::vector<TrashLook> at(const std::vector<TrashDisk::Mount>& mounts,
                                                   const Trash::NotedMove& move, const TrashFolder& noted,
                                                   platform::PlaceResolver& places);

    OwnedDescriptor info_;
    std::string infoName_;
};

} // namespace pelx
