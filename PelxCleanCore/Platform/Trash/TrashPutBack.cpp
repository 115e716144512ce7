// Putting a trashed item back where it came from (part of Trash).
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <ranges>
#include <sys/stat.h>
#include <vector>

#include "Platform/Files/BirthTime.h"
#include "Platform/Files/DirectoryCreation.h"
#include "Platform/Files/NoReplaceRename.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/SmallFile.h"
#include "Platform/Trash/Trash.h"
#include "Platform/Trash/TrashInfo.h"
#include "Platform/Trash/TrashLook.h"

namespace pelx {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A .trashinfo holds one path and a date; anything far larger is not one.
constexpr size_t infoLimit = 64 * 1024;

Trash::PutBack failedWith(int code, const char* operation, const std::string& path) {
    return {Trash::PutBackStatus::failed, TrashError::fromErrno(code, operation, path)};
}

} // namespace

Trash::PutBack Trash::putBack(const std::string& trashPath, const std::string& originalPath,
                              const std::optional<TrashedFile>& expected) {
    const PutBack notInTrash{PutBackStatus::notInTrash, {}};
    const std::string filesPath = parentPath(trashPath);
    const std::string slot = lastPathComponent(trashPath);
    // A NUL byte would end either path early and name another item.
    if (lastPathComponent(filesPath) != "files" || slot == "/" || slot == "." || slot == ".." ||
        trashPath.find('\0') != std::string::npos || originalPath.find('\0') != std::string::npos)
        return notInTrash;
    const TrashFolder folder = TrashFolder::fromPath(parentPath(filesPath));

    OwnedDescriptor trash(::open(folder.path.c_str(), directoryFlags));
    if (!trash.valid()) return notInTrash;
    OwnedDescriptor files(::openat(trash.get(), "files", directoryFlags));
    OwnedDescriptor info(::openat(trash.get(), "info", directoryFlags));
    if (!files.valid() || !info.valid()) return notInTrash;
    struct stat item {};
    if (::fstatat(files.get(), slot.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) return notInTrash;
    // The slot may have been emptied and reused by another item since this one was trashed.
    const std::string infoName = slot + ".trashinfo";
    const std::optional<std::string> contents = readSmallFileAt(info.get(), infoName, infoLimit);
    if (!contents) return notInTrash;
    if (expected &&
        !expected->matches(static_cast<uint64_t>(item.st_ino), birthTimeAt(files.get(), slot.c_str()),
                           TrashInfo::deletionDate(*contents)))
        return notInTrash;
    const std::optional<std::string> value = TrashInfo::pathValue(*contents);
    if (!value || folder.originalPath(*value) != originalPath) return notInTrash;

    // A "." or ".." step would put the item somewhere else than the path names.
    const std::vector<std::string> steps = pathComponents(originalPath);
    if (!originalPath.starts_with("/") || steps.empty() ||
        std::any_of(steps.begin(), steps.end(), [](const std::string& s) { return s == "." || s == ".."; }))
        return notInTrash;
    const std::string& name = steps.back();
    struct stat occupant {};
    if (::lstat(originalPath.c_str(), &occupant) == 0) return {PutBackStatus::destinationOccupied, {}};
    const std::string parent = parentPath(originalPath);
    if (const int code = createDirectories(parent, 0777)) return failedWith(code, "create", parent);
    // The item left through a parent that was no link; a link swapped in since would carry it elsewhere.
    OwnedDescriptor destination(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // ENOTDIR here means a link (createDirectories accepted what it points to).
    if (!destination.valid()) return failedWith(errno == ENOTDIR ? ELOOP : errno, "open", parent);
    if (const int code = renameWithoutReplacing(files.get(), slot, destination.get(), name)) {
        if (code == EEXIST) return {PutBackStatus::destinationOccupied, {}};
        return failedWith(code, "move", originalPath);
    }
    (void)::unlinkat(info.get(), infoName.c_str(), 0);
    return {PutBackStatus::restored, {}};
}

Trash::PutBack Trash::putBack(const NotedMove& recorded, platform::PlaceResolver& places) {
    const std::string filesPath = parentPath(recorded.trashPath);
    if (lastPathComponent(filesPath) != "files" || recorded.trashPath.find('\0') != std::string::npos)
        return {PutBackStatus::notInTrash, {}};
    const TrashFolder noted = TrashFolder::fromPath(parentPath(filesPath));
    // The slot holds the item's entry and no other file, on a disk not known to be another (for
    // a record that names no disk: at its place, as it always was; away from it, on one its slot
    // proves): the put-back's own checks then prove the file.
    const auto holds = [&](const TrashLook& look) {
        const bool disk = recorded.volume ? look.verdict != TrashDisk::Verdict::another
                                          : look.verdict == TrashDisk::Verdict::noted;
        return look.state == TrashLook::State::read && disk && look.slot.filed && look.namesPath &&
               !look.slot.anotherFile;
    };
    // A disk that may be the noted one, or not: for a record naming its disk, any such; for one
    // naming none, one holding an entry that names the item.
    const auto unproven = [&](const TrashLook& look) {
        return look.state == TrashLook::State::read && look.verdict == TrashDisk::Verdict::unproven &&
               (recorded.volume || look.namesPath);
    };
    // Every disk that may hold the item is looked at, also where the noted place holds it: a
    // clone (a byte-for-byte copy of a stick) there passes every check the noted disk would.
    TrashLook here(recorded, noted, noted.top, places);
    std::vector<TrashLook> looks = recorded.volume ? TrashLook::elsewhere(recorded, noted, places)
                                                   : TrashLook::onEveryDisk(recorded, noted, places);
    looks.insert(looks.begin(), std::move(here));
    const auto found = std::ranges::find_if(looks, holds);
    // One disk, perhaps mounted twice; two disks that both pass for it are clones, the item held
    // by both or by one only (the other's Trash emptied since the copy): either may be the noted
    // disk. A disk at an older record's place passes by its place alone, which proves no disk.
    const auto passes = [&](const TrashLook& look) {
        return holds(look) || (recorded.volume && look.state == TrashLook::State::read &&
                               look.verdict == TrashDisk::Verdict::noted);
    };
    if (found != looks.end() && std::ranges::any_of(looks, [&](const TrashLook& look) {
            return passes(look) && look.volume.device != found->volume.device;
        }))
        return {PutBackStatus::unrecognised, {}};
    if (found != looks.end()) return putBack(found->slotPath, found->original, recorded.file);
    // The noted disk found without the item says it is gone, whatever other disks may be. The
    // disk at an older record's place is taken there by its place alone: that proves no disk.
    const bool diskFound =
        std::ranges::any_of(looks | std::views::drop(recorded.volume ? 0 : 1), [](const TrashLook& look) {
            return look.state == TrashLook::State::read && look.verdict == TrashDisk::Verdict::noted;
        });
    if (!diskFound && std::ranges::any_of(looks, unproven)) return {PutBackStatus::unrecognised, {}};
    return {PutBackStatus::notInTrash, {}};
}

} // namespace pelx
