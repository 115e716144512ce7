// Settling a move to the Trash its process did not live to finish (part of Trash).
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "Platform/Files/BirthTime.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/SmallFile.h"
#include "Platform/Trash/Trash.h"
#include "Platform/Trash/TrashInfo.h"

namespace pelx {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A .trashinfo holds one path and a date; anything far larger is not one.
constexpr size_t infoLimit = 64 * 1024;

using Settlement = Trash::Settlement;

Settlement waiting() { return {Settlement::Kind::waiting, std::nullopt}; }
Settlement neverMoved() { return {Settlement::Kind::neverMoved, std::nullopt}; }

/// The slot's `.trashinfo`: its text, "" when there is none, nothing when it cannot be read.
std::optional<std::string> infoText(int info, const std::string& name) {
    struct stat status {};
    if (::fstatat(info, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
    return readSmallFileAt(info, name, infoLimit);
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
    if (!place || !place->isFolder) return waiting();
    OwnedDescriptor trash(::open(folder.path.c_str(), directoryFlags));
    if (!trash.valid()) return waiting();
    // A disk away leaves an empty folder at its mount point, or another disk mounted there.
    const std::optional<TrashVolume> volume = TrashVolume::of(trash.get());
    if (!volume || (move.volume && !move.volume->isSame(*volume))) return waiting();
    OwnedDescriptor files(::openat(trash.get(), "files", directoryFlags));
    OwnedDescriptor info(::openat(trash.get(), "info", directoryFlags));
    if (!files.valid() || !info.valid()) return waiting();
    const std::string infoName = slot + ".trashinfo";
    const std::optional<std::string> contents = infoText(info.get(), infoName);
    if (!contents) return waiting();
    const std::optional<std::string> named =
        contents->empty() ? std::nullopt : TrashInfo::pathValue(*contents);
    const bool namesItem = named && folder.originalPath(*named) == move.originalPath;

    struct stat item {};
    if (::fstatat(files.get(), slot.c_str(), &item, AT_SYMLINK_NOFOLLOW) == 0) {
        // The same file (a freed inode number goes to the next new file, which is born later),
        // under no entry naming another item (a hard link of it trashed before).
        const std::optional<int64_t> born = birthTimeAt(files.get(), slot.c_str());
        if (static_cast<uint64_t>(item.st_ino) != move.file.inode ||
            (move.file.born && born != move.file.born) || (named && !namesItem))
            return neverMoved();
        TrashedFile trashed{move.file.inode, born, {}};
        if (!trashed.born && !contents->empty()) trashed.deleted = TrashInfo::deletionDate(*contents);
        return {Settlement::Kind::moved, std::move(trashed)};
    }
    if (errno != ENOENT) return waiting();
    // files/ was read and lacks the slot: the item never moved. Its entry goes; another's stays.
    if (namesItem && ::unlinkat(info.get(), infoName.c_str(), 0) != 0 && errno != ENOENT) return waiting();
    return neverMoved();
}

} // namespace pelx
