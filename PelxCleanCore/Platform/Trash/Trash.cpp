/*
 * Chooses the trash folder that serves a path or a device, and deletes trashed items for good. A
 * path is matched to a folder by its text, and only the winning folder is then checked for use.
 * For a device the home trash comes first, then the volume's shared .Trash, then a per-user folder
 * beside it. Permanent removal starts from the text match and walks down by descriptors, so the
 * identity check and the deletion work from the same opened parent.
 */
#include "Platform/Trash/Trash.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "Platform/Files/DirectoryCreation.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Trash/TreeRemoval.h"

namespace pelx {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Climbs towards the root until stat succeeds, so a trash not created yet is judged by the file
// system it would be made on: if only /home/u exists, /home/u/.local/share/Trash gives the device
// of /home/u.
std::optional<uint64_t> deviceOfNearestExisting(std::string path) {
    for (;;) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0) return static_cast<uint64_t>(status.st_dev);
        if (path.empty() || path == "/") return std::nullopt;
        path = parentPath(path);
    }
}

TrashError errorFor(TrashError::Kind kind, std::string operation, std::string path, int code = 0) {
    return {kind, code, std::move(operation), std::move(path)};
}

} // namespace

// Wraps the fixed list in a reader that returns the same tops at each call, so both constructors
// share one path.
Trash::Trash(std::string homeTrash, std::vector<std::string> volumeTops, uid_t uid)
    : Trash(std::move(homeTrash), [tops = std::move(volumeTops)] { return tops; }, uid, {}) {}

Trash::Trash(std::string homeTrash, TrashTops::Read readTops, uid_t uid,
             platform::PlaceResolver::Sources places)
    : homeTrash_(std::move(homeTrash)),
      volumeTops_(std::make_shared<TrashTops>(std::move(readTops), std::move(places))), uid_(uid) {}

std::optional<TrashFolder> Trash::folderHolding(const std::string& path) const {
    // A NUL byte would end the path early and name another item.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    // The innermost trash whose files/ folder the path names.
    std::optional<TrashFolder> named;
    const auto consider = [&](TrashFolder folder) {
        const std::string files = folder.filesPath();
        // Requires at least one component below files/, so the files/ folder itself is never taken
        // for an item; removePermanently relies on this when it takes the last step.
        if (!path.starts_with(files + "/") || pathComponents(path.substr(files.size())).empty()) return;
        // The longest folder path wins: when one trash lies inside another's files/, both match
        // and the inner one holds the item.
        if (!named || folder.path.size() > named->path.size()) named = std::move(folder);
    };
    consider({homeTrash_, {}});
    for (const std::string& top : volumeTops_->known())
        for (TrashFolder& folder : TrashFolder::volumeFolders(top, uid_)) consider(std::move(folder));
    // The volume must answer before isUsable touches its disk, or a dead mount could block the
    // call. The home trash has an empty top and skips this question.
    if (!named || (!named->top.empty() && !volumeTops_->answers(named->top))) return std::nullopt;
    if (!named->isUsable(uid_) || !TrashFolder::isUsableDirectory(named->filesPath(), uid_))
        return std::nullopt;
    return named;
}

// Returns nothing only after setting error, which the caller can then report. Trash folders are
// created here as needed, each with mode 0700.
std::optional<TrashFolder> Trash::folderForDevice(uint64_t device, const std::string& path,
                                                  std::optional<TrashError>& error) const {
    if (deviceOfNearestExisting(homeTrash_) == device) {
        if (const int code = createDirectories(homeTrash_, 0700)) {
            error = TrashError::fromErrno(code, "create", homeTrash_);
            return std::nullopt;
        }
        return TrashFolder{homeTrash_, {}};
    }
    // The innermost allowed mount point on the item's device.
    const std::optional<std::string> best = volumeTops_->holding(path, device);
    if (!best) {
        error = errorFor(TrashError::Kind::noTrash, "find trash", path);
        return std::nullopt;
    }
    const std::string& top = *best;
    const std::string uid = std::to_string(uid_);
    // The root top is turned into an empty prefix to avoid a double slash. For uid 1000 and top
    // /media/usb the candidates are /media/usb/.Trash/1000, then /media/usb/.Trash-1000.
    const std::string shared = (top == "/" ? "" : top) + "/.Trash";
    struct stat status {};
    // lstat keeps a symbolic link from passing as the shared folder, and the sticky bit is
    // required because without it users could rename or delete each other's folders there.
    if (::lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX)) {
        const std::string own = shared + "/" + uid;
        (void)::mkdir(own.c_str(), 0700);
        // This check settles the ignored mkdir result: an existing folder is fine if usable, and
        // any failure falls through to the .Trash-uid folder.
        if (TrashFolder::isUsableDirectory(own, uid_)) return TrashFolder{own, top};
    }
    const std::string own = (top == "/" ? "" : top) + "/.Trash-" + uid;
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        // Only a read-only volume is worth naming; otherwise the volume simply has no Trash for us.
        error = TrashError::fromErrno(errno, "create", own);
        if (error->kind != TrashError::Kind::readOnly) error->kind = TrashError::Kind::noTrash;
        return std::nullopt;
    }
    if (!TrashFolder::isUsableDirectory(own, uid_)) {
        error = errorFor(TrashError::Kind::noTrash, "find trash", own);
        return std::nullopt;
    }
    return TrashFolder{own, top};
}

std::optional<TrashError> Trash::removePermanently(const std::string& path,
                                                   const FileIdentity& expected) const {
    const std::optional<TrashFolder> folder = folderHolding(path);
    if (!folder) return errorFor(TrashError::Kind::notInTrash, "remove", path);
    const std::vector<std::string> steps = pathComponents(path.substr(folder->filesPath().size()));
    // O_NOFOLLOW does not stop "..", which is a real directory, so such steps must be refused by
    // text or the walk could climb out of files/.
    for (const std::string& step : steps)
        if (step == "." || step == "..") return errorFor(TrashError::Kind::notInTrash, "remove", path);

    OwnedDescriptor trash(::open(folder->path.c_str(), directoryFlags));
    if (!trash.valid()) return TrashError::fromErrno(errno, "open", folder->path);
    OwnedDescriptor current(::openat(trash.get(), "files", directoryFlags));
    if (!current.valid()) return TrashError::fromErrno(errno, "open", folder->filesPath());
    struct stat files {};
    if (::fstat(current.get(), &files) != 0) return TrashError::fromErrno(errno, "stat", folder->filesPath());
    // The device of files/ is the reference for the item and is handed to removeTree.
    const auto device = static_cast<uint64_t>(files.st_dev);

    // Down from files/ without following any link, so nothing outside the Trash is reached.
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        OwnedDescriptor next(::openat(current.get(), steps[i].c_str(), directoryFlags));
        if (!next.valid()) {
            if (errno == ENOENT) return errorFor(TrashError::Kind::vanished, "open", path, ENOENT);
            // The step is now a link or a plain file, not the folder the path named.
            if (errno == ELOOP || errno == ENOTDIR) return errorFor(TrashError::Kind::replaced, "open", path);
            return TrashError::fromErrno(errno, "open", path);
        }
        current = std::move(next);
    }
    const std::string& name = steps.back();
    struct stat item {};
    if (::fstatat(current.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return errorFor(TrashError::Kind::vanished, "stat", path, ENOENT);
        return TrashError::fromErrno(errno, "stat", path);
    }
    // Compared without following a link, and before anything is deleted, so another item that took
    // the name is left alone.
    if (FileIdentity::of(item) != expected) return errorFor(TrashError::Kind::replaced, "stat", path);
    // An item on another device is a mount point inside the trash, whose contents belong to a
    // different file system.
    if (static_cast<uint64_t>(item.st_dev) != device) return TrashError::fromErrno(EXDEV, "enter", path);

    if (std::optional<TrashError> error = removeTree(current.get(), name, path, device)) return error;
    // Only a direct entry of files/ has an info file: removing files/a/b must keep a.trashinfo,
    // since a is still in the trash. It goes last, so a failed removal keeps the record of where
    // the item came from.
    if (steps.size() == 1) {
        OwnedDescriptor info(::openat(trash.get(), "info", directoryFlags));
        if (info.valid()) (void)::unlinkat(info.get(), (name + ".trashinfo").c_str(), 0);
    }
    return std::nullopt;
}

} // namespace pelx
