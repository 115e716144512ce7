// Settling a move to the Trash its process did not live to finish (part of Trash).
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "Platform/Files/BirthTime.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Trash/Trash.h"
#include "Platform/Trash/TrashDisk.h"
#include "Platform/Trash/TrashInfo.h"
#include "Platform/Trash/TrashLook.h"

namespace pelx {

namespace {

using Settlement = Trash::Settlement;
using Verdict = TrashDisk::Verdict;
using Entry = TrashDisk::Slot::Entry;

Settlement waiting(bool unrecognised = false) {
    return {Settlement::Kind::waiting, std::nullopt, unrecognised};
}
Settlement neverMoved() { return {Settlement::Kind::neverMoved, std::nullopt}; }

/// What the slot a Trash was found to hold for the noted disk says.
Settlement settleAt(const TrashLook& look, const Trash::NotedMove& move) {
    const TrashDisk::Slot& slot = look.slot;
    // An entry naming the item, whatever its date (the disk is known by its identity).
    const bool namesItem = look.namesPath;
    const bool named = namesItem || slot.entry == Entry::another;
    if (slot.filed) {
        // Another file only on positive proof: an entry naming another item (a hard link of it
        // trashed before), or, where the file system keeps a file through a rename or no entry
        // names the item, another inode or one born later (a freed inode number goes to the
        // next new file).
        if ((named && !namesItem) || slot.anotherFile) return neverMoved();
        // Its entry's text lost, the item could not be put back: written again from the note.
        if (slot.entry == Entry::empty && move.file.deleted && look.rewriteEntry(*move.file.deleted)) {
            TrashedFile trashed = look.filed;
            if (!trashed.born) trashed.deleted = move.file.deleted;
            return {Settlement::Kind::moved, std::move(trashed)};
        }
        TrashedFile trashed = look.filed;
        if (!trashed.born && look.contents && !look.contents->empty())
            trashed.deleted = TrashInfo::deletionDate(*look.contents);
        return {Settlement::Kind::moved, std::move(trashed)};
    }
    // files/ was read and lacks the slot: the item never moved. Its entry goes, and so does an
    // empty one (a run ended between reserving the entry and writing it); another's stays.
    if ((namesItem || slot.entry == Entry::empty) && !look.removeEntry()) return waiting();
    return neverMoved();
}

/// Whether the noted file is still at `originalPath` on the disk `disk` (as read now): its inode,
/// and its birth time where noted. Nothing when that place cannot be read, or lies on another
/// disk, where a file of the noted number is not the item.
std::optional<bool> stillInPlace(const std::string& originalPath, const TrashedFile& file,
                                 const TrashVolume& disk, platform::PlaceResolver& places) {
    const std::optional<platform::PlaceResolver::Place> parent = places.resolve(parentPath(originalPath));
    if (!parent) return std::nullopt;
    if (!parent->isFolder) return false;
    const OwnedDescriptor folder(::open(parent->path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return std::nullopt;
    if (TrashVolume::of(folder.get(), places) != disk) return std::nullopt;
    const std::string name = lastPathComponent(originalPath);
    struct stat item {};
    if (::fstatat(folder.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::optional<bool>(false) : std::nullopt;
    return static_cast<uint64_t>(item.st_ino) == file.inode &&
           (!file.born || birthTimeAt(folder.get(), name.c_str()) == file.born);
}

/// A note whose Trash folder, or its `files/`, is gone: the item's own place says, read where its
/// disk is mounted now, known by its identity alone (`TrashVolume::isSameForCertain`: a mount of
/// the noted device number may be another disk's). Never moved while the noted file is there,
/// else moved to a Trash that no longer holds it. Waits while the disk is mounted nowhere, or at
/// two places as two disks (a clone), or the place cannot be read.
Settlement settleByPlace(const Trash::NotedMove& move, const TrashFolder& noted,
                         platform::PlaceResolver& places) {
    if (!move.volume) return waiting();
    std::optional<TrashDisk::Mount> disk;
    for (const TrashDisk::Mount& mount : TrashDisk::mountsLike(*move.volume, places)) {
        if (!move.volume->isSameForCertain(mount.volume)) continue;
        if (disk && disk->volume.device != mount.volume.device) return waiting();
        // The noted place first; elsewhere only a whole file system's top holds the item's place.
        if (!disk || mount.top == noted.top) disk = mount;
    }
    if (!disk || (!noted.top.empty() && disk->top != noted.top && !disk->wholeDisk)) return waiting();
    const std::string original = TrashDisk::movedTop(move.originalPath, noted.top, disk->top);
    const std::optional<bool> inPlace = stillInPlace(original, move.file, disk->volume, places);
    if (!inPlace) return waiting();
    if (*inPlace) return neverMoved();
    return {Settlement::Kind::notFound, move.file};
}

} // namespace

Trash::Settlement Trash::settleMove(const NotedMove& move, platform::PlaceResolver& places) {
    const std::string filesPath = parentPath(move.trashPath);
    const std::string slot = lastPathComponent(move.trashPath);
    // Nothing can lie at a slot no move could have taken.
    if (!move.trashPath.starts_with("/") || lastPathComponent(filesPath) != "files" || slot == "/" ||
        slot == "." || slot == ".." || move.trashPath.find('\0') != std::string::npos)
        return neverMoved();
    const TrashFolder noted = TrashFolder::fromPath(parentPath(filesPath));
    // Asked first through the resolver: a mount that does not answer is not opened.
    TrashLook here(move, noted, noted.top, places);
    if (here.state == TrashLook::State::unread) return waiting();
    if (here.state == TrashLook::State::read && here.verdict == Verdict::noted) return settleAt(here, move);
    // A volume's disk may be mounted at another place now (its old mount point left behind, or
    // taken by another disk): found there by its identity.
    std::vector<TrashLook> elsewhere = TrashLook::elsewhere(move, noted, places);
    if (const auto found = std::ranges::find(elsewhere, Verdict::noted, &TrashLook::verdict);
        found != elsewhere.end()) {
        // One disk, perhaps mounted twice; two disks that both pass for it are clones.
        if (std::ranges::any_of(elsewhere, [&](const TrashLook& look) {
                return look.verdict == Verdict::noted && look.volume.device != found->volume.device;
            }))
            return waiting(true);
        return settleAt(*found, move);
    }
    if (here.state == TrashLook::State::noTrash) return settleByPlace(move, noted, places);
    // A disk that cannot be told by a UUID, whose slot holds nothing of the run (or only the empty
    // entry a run ended after reserving): the item's own place on that disk says whether it never
    // moved; a file gone from there proves nothing of the disk.
    std::vector<const TrashLook*> looks{&here};
    for (const TrashLook& look : elsewhere) looks.push_back(&look);
    bool unproven = false;
    for (const TrashLook* look : looks) {
        if (look->state != TrashLook::State::read || look->verdict != Verdict::unproven) continue;
        unproven = true;
        // An entry naming the item with no date noted (an older note) is the run's as much.
        const bool leftByRun = look->slot.entry == Entry::empty || look->slot.entry == Entry::named;
        if (look->slot.filed || (look->slot.entry != Entry::none && !leftByRun)) continue;
        if (stillInPlace(look->original, move.file, look->volume, places) != true) continue;
        if (leftByRun && !look->removeEntry()) return waiting();
        return neverMoved();
    }
    return waiting(unproven);
}

} // namespace pelx
