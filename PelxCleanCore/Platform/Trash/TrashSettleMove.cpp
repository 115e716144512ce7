// Settling a move to the Trash its process did not live to finish (part of Trash).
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

} // namespace

std::optional<TrashedFile> Trash::settleMove(const std::string& trashPath, const std::string& originalPath,
                                             uint64_t inode) {
    const std::string filesPath = parentPath(trashPath);
    const std::string slot = lastPathComponent(trashPath);
    if (lastPathComponent(filesPath) != "files" || slot == "/" || slot == "." || slot == ".." ||
        trashPath.find('\0') != std::string::npos)
        return std::nullopt;
    const TrashFolder folder = TrashFolder::fromPath(parentPath(filesPath));
    OwnedDescriptor trash(::open(folder.path.c_str(), directoryFlags));
    if (!trash.valid()) return std::nullopt;
    OwnedDescriptor files(::openat(trash.get(), "files", directoryFlags));
    OwnedDescriptor info(::openat(trash.get(), "info", directoryFlags));
    if (!info.valid()) return std::nullopt;
    const std::string infoName = slot + ".trashinfo";
    const std::optional<std::string> contents = readSmallFileAt(info.get(), infoName, infoLimit);

    struct stat item {};
    const bool held = files.valid() && ::fstatat(files.get(), slot.c_str(), &item, AT_SYMLINK_NOFOLLOW) == 0;
    if (held && static_cast<uint64_t>(item.st_ino) == inode) {
        TrashedFile trashed{inode, birthTimeAt(files.get(), slot.c_str()), {}};
        if (!trashed.born && contents) trashed.deleted = TrashInfo::deletionDate(*contents);
        return trashed;
    }
    // The slot holds another file: its info file is that file's.
    if (held || !contents) return std::nullopt;
    const std::optional<std::string> value = TrashInfo::pathValue(*contents);
    if (value && folder.originalPath(*value) == originalPath)
        (void)::unlinkat(info.get(), infoName.c_str(), 0);
    return std::nullopt;
}

} // namespace pelx
