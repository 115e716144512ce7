// Settling a move to the Trash its process did not live to finish (part of Trash).
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "Platform/Files/BirthTime.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/SmallFile.h"
#include "Platform/Trash/Trash.h"
#include "Platform/Trash/TrashInfo.h"
#include "Platform/Volumes/DiskUuid.h"
#include "Platform/Volumes/MountTable.h"

namespace pelx {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A .trashinfo holds one path and a date; anything far larger is not one.
constexpr size_t infoLimit = 64 * 1024;

using Settlement = Trash::Settlement;

Settlement waiting() { return {Settlement::Kind::waiting, std::nullopt}; }
Settlement neverMoved() { return {Settlement::Kind::neverMoved, std::nullopt}; }

/// The slot's `.trashinfo`: its text ("" for an empty file), nothing at all when there is none,
/// and `unreadable` set when it cannot be read.
std::optional<std::string> infoText(int info, const std::string& name, bool& unreadable) {
    struct stat status {};
    if (::fstatat(info, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        unreadable = errno != ENOENT;
        return std::nullopt;
    }
    std::optional<std::string> text = readSmallFileAt(info, name, infoLimit);
    unreadable = !text;
    return text;
}

/// True when the file system `noted` names is mounted anywhere now, known by its identity alone
/// (`TrashVolume::isSameForCertain`): a mount made from a block device where `noted` carries a
/// UUID, or one of a kind known to answer where it carries an id. A mount of its device number
/// proves nothing: another disk may have come as that device. Mounts are asked through `places`.
bool isMounted(const TrashVolume& noted, platform::PlaceResolver& places) {
    for (const MountTable::Entry& entry : places.mounts().entries()) {
        const bool byId = noted.fileSystem != 0 && !places.mounts().mayHang(entry);
        // Only its device node is asked here; the volume and its UUID are read once the mount
        // answered the resolver, which at the start asks none that may hang.
        const bool byUuid = noted.uuid && DiskUuid::names(entry);
        if (!byId && !byUuid) continue;
        const std::optional<platform::PlaceResolver::Place> place = places.resolve(entry.mountPoint);
        if (!place || !place->isFolder) continue;
        const OwnedDescriptor top(::open(place->path.c_str(), directoryFlags));
        if (!top.valid()) continue;
        if (const std::optional<TrashVolume> now = TrashVolume::of(top.get(), places);
            now && noted.isSameForCertain(*now))
            return true;
    }
    return false;
}

/// True when `now`, the file system at the noted Trash's place, is the one `noted` names. Where it
/// is made from a block device, another disk may have come as the noted device: only its identity
/// says (`TrashVolume::isSameForCertain`); elsewhere its device number does too (`isSame`).
bool isNotedVolume(const TrashVolume& noted, const TrashVolume& now, platform::PlaceResolver& places) {
    for (const MountTable::Entry& entry : places.mounts().entries())
        if (makedev(entry.major, entry.minor) == now.device && DiskUuid::names(entry))
            return noted.isSameForCertain(now);
    return noted.isSame(now);
}

/// Whether the noted file is still at the item's original place (its inode, and its birth time
/// where noted); nothing when that place cannot be read.
std::optional<bool> stillInPlace(const Trash::NotedMove& move, platform::PlaceResolver& places) {
    const std::optional<platform::PlaceResolver::Place> parent =
        places.resolve(parentPath(move.originalPath));
    if (!parent) return std::nullopt;
    if (!parent->isFolder) return false;
    const OwnedDescriptor folder(::open(parent->path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return std::nullopt;
    const std::string name = lastPathComponent(move.originalPath);
    struct stat item {};
    if (::fstatat(folder.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::optional<bool>(false) : std::nullopt;
    return static_cast<uint64_t>(item.st_ino) == move.file.inode &&
           (!move.file.born || birthTimeAt(folder.get(), name.c_str()) == move.file.born);
}

/// A note whose Trash cannot say, settled by the item's own place: never moved while the noted
/// file is there, else moved to a Trash that no longer holds it. Waits while the noted file system
/// is not mounted anywhere (a disk away), or the place cannot be read.
Settlement settleByPlace(const Trash::NotedMove& move, platform::PlaceResolver& places) {
    if (!move.volume || !isMounted(*move.volume, places)) return waiting();
    const std::optional<bool> inPlace = stillInPlace(move, places);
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
    const TrashFolder folder = TrashFolder::fromPath(parentPath(filesPath));
    // Asked first through the resolver: a mount that does not answer is not opened.
    const std::optional<platform::PlaceResolver::Place> place = places.resolve(folder.path);
    if (!place) return waiting();
    if (!place->exists) return settleByPlace(move, places);
    if (!place->isFolder) return waiting();
    OwnedDescriptor trash(::open(folder.path.c_str(), directoryFlags));
    if (!trash.valid()) return waiting();
    // A disk away leaves an empty folder at its mount point, or another disk mounted there.
    const std::optional<TrashVolume> volume = TrashVolume::of(trash.get(), places);
    if (!volume || (move.volume && !isNotedVolume(*move.volume, *volume, places))) return waiting();
    OwnedDescriptor files(::openat(trash.get(), "files", directoryFlags));
    if (!files.valid() && errno == ENOENT) return settleByPlace(move, places);
    OwnedDescriptor info(::openat(trash.get(), "info", directoryFlags));
    if (!files.valid() || !info.valid()) return waiting();
    const std::string infoName = slot + ".trashinfo";
    bool unreadable = false;
    const std::optional<std::string> contents = infoText(info.get(), infoName, unreadable);
    if (unreadable) return waiting();
    const std::optional<std::string> named =
        contents && !contents->empty() ? TrashInfo::pathValue(*contents) : std::nullopt;
    const bool namesItem = named && folder.originalPath(*named) == move.originalPath;

    struct stat item {};
    if (::fstatat(files.get(), slot.c_str(), &item, AT_SYMLINK_NOFOLLOW) == 0) {
        const std::optional<int64_t> born = birthTimeAt(files.get(), slot.c_str());
        // Another file only on positive proof: an entry naming another item (a hard link of it
        // trashed before), or, where the file system keeps a file through a rename or no entry
        // names the item, another inode or one born later (a freed inode number goes to the
        // next new file).
        const bool anotherFile = static_cast<uint64_t>(item.st_ino) != move.file.inode ||
                                 (move.file.born && born != move.file.born);
        if ((named && !namesItem) || (anotherFile && (!namesItem || volume->keepsFilesOnRename())))
            return neverMoved();
        TrashedFile trashed{static_cast<uint64_t>(item.st_ino), born, {}};
        if (!trashed.born && contents && !contents->empty())
            trashed.deleted = TrashInfo::deletionDate(*contents);
        return {Settlement::Kind::moved, std::move(trashed)};
    }
    if (errno != ENOENT) return waiting();
    // files/ was read and lacks the slot: the item never moved. Its entry goes, and so does an
    // empty one (a run ended between reserving the entry and writing it); another's stays.
    if ((namesItem || (contents && contents->empty())) && ::unlinkat(info.get(), infoName.c_str(), 0) != 0 &&
        errno != ENOENT)
        return waiting();
    return neverMoved();
}

} // namespace pelx
