#include "Platform/Trash/TreeRemoval.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "Platform/Files/FileIdentity.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct EntryStatus {
    mode_t mode = 0;
    uid_t owner = 0;
    uint64_t device = 0;
    bool mountRoot = false;
};

std::optional<EntryStatus> statusAt(int folder, const char* name) {
    struct statx status {};
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MODE | STATX_UID,
                &status) != 0)
        return std::nullopt;
    EntryStatus entry;
    entry.mode = status.stx_mode;
    entry.owner = status.stx_uid;
    entry.device = static_cast<uint64_t>(makedev(status.stx_dev_major, status.stx_dev_minor));
#ifdef STATX_ATTR_MOUNT_ROOT
    entry.mountRoot = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                      (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
#endif
    return entry;
}

/// One folder on the way down: its descriptor (closed once it lies more than `openLevels` above
/// the folder being emptied), which folder it is, its name in its parent and the names of its
/// entries, those before `next` handled.
struct Level {
    OwnedDescriptor folder;
    FileIdentity identity;
    std::string name;
    std::vector<std::string> names;
    size_t next = 0;
};

/// Walks the tree depth first with an explicit stack, so its depth is bounded by memory alone,
/// never by the call stack or the descriptor limit.
class Remover {
public:
    Remover(int top, std::string shownPath, uint64_t device)
        : top_(top), shownPath_(std::move(shownPath)), device_(device) {}

    void run(const std::string& name) {
        handle(top_, name);
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.next < level.names.size()) {
                std::string entry = std::move(level.names[level.next++]);
                handle(level.folder.get(), std::move(entry));
                continue;
            }
            Level done = std::move(levels_.back());
            levels_.pop_back();
            if (!levels_.empty() && !reopenParentOf(done)) return;
            removeFolder(currentFolder(), done.name);
        }
    }

    [[nodiscard]] std::optional<TrashError> firstError() const { return first_; }

private:
    // Folders kept open nearest the one being emptied; those further up are opened again, on the
    // way back, through "..".
    static constexpr size_t openLevels = 16;

    /// The folder whose entries are being removed: the innermost level, else the caller's folder.
    [[nodiscard]] int currentFolder() const { return levels_.empty() ? top_ : levels_.back().folder.get(); }

    /// The shown path of an entry of the innermost level, or of the tree's top when there is
    /// none. Made only for an error: it is as long as the tree is deep.
    [[nodiscard]] std::string shown(const std::string& entry) const {
        if (levels_.empty()) return shownPath_;
        std::string path = shownPath_;
        for (size_t i = 1; i < levels_.size(); ++i) path += "/" + levels_[i].name;
        return path + "/" + entry;
    }

    /// Removes the entry `name` of `folder` when it is no folder; a folder is opened and its
    /// entries listed as a new level, to be removed itself once they are gone.
    void handle(int folder, std::string name) {
        const std::optional<EntryStatus> status = statusAt(folder, name.c_str());
        if (!status) {
            if (errno != ENOENT) note(errno, "stat", name);
            return;
        }
        if (!S_ISDIR(status->mode)) {
            if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) note(errno, "unlink", name);
            return;
        }
        if (status->device != device_ || status->mountRoot) {
            note(EXDEV, "enter", name);
            return;
        }
        // Never follows a link that was swapped in since the status query.
        if (status->owner == ::geteuid() && (status->mode & S_IRWXU) != S_IRWXU)
            (void)::fchmodat(folder, name.c_str(), (status->mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
        OwnedDescriptor child(::openat(folder, name.c_str(), folderFlags));
        if (!child.valid()) {
            note(errno, "open", name);
            removeFolder(folder, name);
            return;
        }
        // The name may have been swapped between the status query and the open.
        struct stat opened {};
        if (::fstat(child.get(), &opened) != 0 || static_cast<uint64_t>(opened.st_dev) != device_) {
            note(EXDEV, "enter", name);
            return;
        }
        std::optional<std::vector<std::string>> names = FolderListing::namesAt(child.get());
        if (!names) {
            note(errno, "read", name);
            removeFolder(folder, name);
            return;
        }
        levels_.push_back(
            {std::move(child), FileIdentity::of(opened), std::move(name), std::move(*names), 0});
        if (levels_.size() > openLevels) levels_[levels_.size() - 1 - openLevels].folder.reset();
    }

    /// Removes the emptied folder `name` of `folder`, an entry of the innermost level (or the top).
    void removeFolder(int folder, const std::string& name) {
        if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            note(errno, "rmdir", name);
    }

    /// Opens the innermost level again through ".." of `done` when it was closed, and only if it
    /// is still the same folder: a tree moved meanwhile is left alone.
    bool reopenParentOf(const Level& done) {
        Level& parent = levels_.back();
        if (parent.folder.valid()) return true;
        parent.folder.reset(::openat(done.folder.get(), "..", folderFlags));
        struct stat status {};
        if (!parent.folder.valid() || ::fstat(parent.folder.get(), &status) != 0 ||
            FileIdentity::of(status) != parent.identity) {
            if (!first_)
                first_ = TrashError{TrashError::Kind::replaced, 0, "open", parentPath(shown(done.name))};
            levels_.clear();
            return false;
        }
        return true;
    }

    /// Keeps the first failure, about the entry `name` of the innermost level (or the top).
    void note(int code, const char* operation, const std::string& name) {
        if (!first_) first_ = TrashError::fromErrno(code, operation, shown(name));
    }

    int top_;
    std::string shownPath_;
    uint64_t device_;
    std::vector<Level> levels_;
    std::optional<TrashError> first_;
};

} // namespace

std::optional<TrashError> removeTree(int folder, const std::string& name, const std::string& shownPath,
                                     uint64_t device) {
    Remover remover(folder, shownPath, device);
    remover.run(name);
    return remover.firstError();
}

} // namespace pelx
