// Moving an item into the Trash (part of Trash).
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

#include "Platform/Files/BirthTime.h"
#include "Platform/Files/NoReplaceRename.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/WholeWrite.h"
#include "Platform/Trash/Trash.h"
#include "Platform/Trash/TrashInfo.h"

namespace pelx {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// ".trashinfo" must still fit in a 255-byte name.
constexpr size_t longestSlot = 255 - 10;
// Name collisions beyond this many are not worth probing further.
constexpr int slotAttempts = 10000;

/// The n-th candidate slot name for `name`: the name itself, then "stem.2.ext", "stem.3.ext"...,
/// shortened at a UTF-8 character boundary when the info file name would be too long.
std::string slotName(const std::string& name, int n) {
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0 && name.size() - dot <= 32;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    std::string stem = name.substr(0, name.size() - extension.size());
    const std::string suffix = (n == 0 ? std::string() : "." + std::to_string(n + 1)) + extension;
    if (stem.size() + suffix.size() > longestSlot) {
        size_t cut = longestSlot - suffix.size();
        size_t boundary = cut;
        while (boundary > 0 && (static_cast<unsigned char>(stem[boundary]) & 0xC0) == 0x80) --boundary;
        // A name that is not UTF-8 may have no character boundary at all: cut it by bytes.
        stem.resize(boundary > 0 ? boundary : cut);
    }
    return stem + suffix;
}

OwnedDescriptor openOrCreateFolder(int parent, const char* name) {
    OwnedDescriptor folder(::openat(parent, name, directoryFlags));
    if (!folder.valid() && errno == ENOENT && (::mkdirat(parent, name, 0700) == 0 || errno == EEXIST))
        folder.reset(::openat(parent, name, directoryFlags));
    return folder;
}

Trash::Move failure(TrashError::Kind kind, const char* operation, const std::string& path, int code = 0) {
    return {std::nullopt, TrashError{kind, code, operation, path}, std::nullopt};
}

Trash::Move failure(TrashError error) { return {std::nullopt, std::move(error), std::nullopt}; }

/// True when the item that was `expected` at a path whose folder `parent` is gone lay on a disk no
/// longer mounted there: the nearest folder above that is still there lies on another device (a
/// mount point left empty by a disk detached), so the item may well be in place on its disk.
bool diskGoneFrom(std::string parent, const FileIdentity& expected) {
    if (expected.device == 0) return false;
    struct stat above {};
    while (::lstat(parent.c_str(), &above) != 0) {
        if (errno != ENOENT || parent == "/") return false;
        parent = parentPath(parent);
    }
    return static_cast<uint64_t>(above.st_dev) != expected.device;
}

/// Writes `contents` as the info file `name` of the folder `info`, never leaving part of it under
/// the name: written unnamed, then linked under the name, which fails with EEXIST and never
/// replaces; linked by its descriptor where the process may (a container may lack /proc), else
/// through /proc. Where the file system cannot make an unnamed file, or neither way links one, the
/// name is reserved exclusively and then written: a run ended between the two leaves an empty
/// file there, which settling removes. `made` is told once the file that is to be the entry is
/// open. 0, or the errno (EEXIST: the name is taken).
int writeInfoFile(int info, const std::string& name, const std::string& contents,
                  const std::function<void()>& made) {
    OwnedDescriptor unnamed(::openat(info, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600));
    if (unnamed.valid()) {
        if (made) made();
        if (const int code = writeWhole(unnamed.get(), contents)) return code;
        if (::linkat(unnamed.get(), "", info, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno == EEXIST) return EEXIST;
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
        if (::linkat(AT_FDCWD, self.c_str(), info, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno == EEXIST) return EEXIST;
    }
    OwnedDescriptor named(
        ::openat(info, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!named.valid()) return errno;
    if (made) made();
    if (const int code = writeWhole(named.get(), contents)) {
        (void)::unlinkat(info, name.c_str(), 0);
        return code;
    }
    if (::close(named.release()) != 0) {
        const int code = errno;
        (void)::unlinkat(info, name.c_str(), 0);
        return code;
    }
    return 0;
}

} // namespace

Trash::Move Trash::moveToTrash(const std::string& path, const FileIdentity& expected,
                               const BeforeMove& beforeMove, const StepDone& stepDone) const {
    const std::string name = lastPathComponent(path);
    // A NUL byte would end the path early and name another item.
    if (!path.starts_with("/") || name == "/" || name == "." || name == ".." ||
        path.find('\0') != std::string::npos)
        return failure(TrashError::fromErrno(EINVAL, "trash", path));
    const std::string parent = parentPath(path);
    OwnedDescriptor parentFolder(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!parentFolder.valid()) {
        if (errno == ENOENT)
            return failure(diskGoneFrom(parent, expected) ? TrashError::Kind::diskGone
                                                          : TrashError::Kind::vanished,
                           "open", parent, ENOENT);
        if (errno == ELOOP || errno == ENOTDIR) return failure(TrashError::Kind::replaced, "open", parent);
        return failure(TrashError::fromErrno(errno, "open", parent));
    }
    struct stat item {};
    if (::fstatat(parentFolder.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return failure(diskGoneFrom(parent, expected) ? TrashError::Kind::diskGone
                                                          : TrashError::Kind::vanished,
                           "stat", path, ENOENT);
        return failure(TrashError::fromErrno(errno, "stat", path));
    }
    if (FileIdentity::of(item) != expected) return failure(TrashError::Kind::replaced, "stat", path);
    const auto device = static_cast<uint64_t>(item.st_dev);

    std::optional<TrashError> error;
    const std::optional<TrashFolder> folder = folderForDevice(device, path, error);
    if (!folder) return failure(std::move(*error));
    OwnedDescriptor trash(::open(folder->path.c_str(), directoryFlags));
    if (!trash.valid()) {
        if (errno == ELOOP || errno == ENOTDIR)
            return failure(TrashError::Kind::noTrash, "open", folder->path, errno);
        return failure(TrashError::fromErrno(errno, "open", folder->path));
    }
    struct stat trashStatus {};
    if (::fstat(trash.get(), &trashStatus) != 0 || trashStatus.st_uid != uid_ ||
        static_cast<uint64_t>(trashStatus.st_dev) != device)
        return failure(TrashError::Kind::noTrash, "open", folder->path);
    OwnedDescriptor files = openOrCreateFolder(trash.get(), "files");
    if (!files.valid()) return failure(TrashError::fromErrno(errno, "open", folder->filesPath()));
    OwnedDescriptor info = openOrCreateFolder(trash.get(), "info");
    if (!info.valid()) return failure(TrashError::fromErrno(errno, "open", folder->infoPath()));

    const std::optional<TrashVolume> volume = volumeTops_->volumeOf(trash.get());
    if (!volume) return failure(TrashError::fromErrno(errno, "stat", folder->path));

    const std::string contents =
        TrashInfo::contents(folder->pathValue(path), std::chrono::system_clock::now());
    const std::string deleted = TrashInfo::deletionDate(contents).value_or(std::string());
    for (int n = 0; n < slotAttempts; ++n) {
        const std::string slot = slotName(name, n);
        const std::string infoName = slot + ".trashinfo";
        // A slot seen taken is passed over unnoted; one taken between this look and its
        // reservation is noted and passed over after.
        struct stat taken {};
        if (::fstatat(info.get(), infoName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0 ||
            ::fstatat(files.get(), slot.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        // Noted before anything of the slot is made, so that whatever a run ended at any later
        // step leaves in the Trash is named by a note.
        const std::string location = folder->filesPath() + "/" + slot;
        if (beforeMove && !beforeMove(location, *volume, deleted))
            return failure(TrashError::fromErrno(ECANCELED, "move", path));
        if (const int code = writeInfoFile(info.get(), infoName, contents, [&] {
                if (stepDone) stepDone(Step::infoMade, location);
            })) {
            if (code == EEXIST) continue;
            return failure(TrashError::fromErrno(code, "write", folder->infoPath() + "/" + infoName));
        }
        if (stepDone) stepDone(Step::infoWritten, location);
        if (const int code = renameWithoutReplacing(parentFolder.get(), name, files.get(), slot)) {
            (void)::unlinkat(info.get(), infoName.c_str(), 0);
            if (code == EEXIST) continue;
            if (code == ENOENT) return failure(TrashError::Kind::vanished, "move", path, ENOENT);
            if (code == EXDEV) return failure(TrashError::Kind::noTrash, "move", path, EXDEV);
            return failure(TrashError::fromErrno(code, "move", path));
        }
        // The name could have been swapped between the check and the move: hand back what is not ours.
        struct stat moved {};
        if (::fstatat(files.get(), slot.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
            FileIdentity::of(moved) != expected) {
            if (const int code = renameWithoutReplacing(files.get(), slot, parentFolder.get(), name))
                return failure(TrashError::fromErrno(code, "put back a replaced item", path));
            (void)::unlinkat(info.get(), infoName.c_str(), 0);
            return failure(TrashError::Kind::replaced, "move", path);
        }
        TrashedFile trashed{static_cast<uint64_t>(moved.st_ino), birthTimeAt(files.get(), slot.c_str()), {}};
        if (!trashed.born) trashed.deleted = TrashInfo::deletionDate(contents);
        return {folder->filesPath() + "/" + slot, std::nullopt, std::move(trashed)};
    }
    return failure(TrashError::fromErrno(EEXIST, "reserve", folder->infoPath()));
}

} // namespace pelx
