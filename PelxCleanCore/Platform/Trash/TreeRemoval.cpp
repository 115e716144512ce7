#include "Platform/Trash/TreeRemoval.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "Platform/Files/FolderListing.h"
#include "Platform/Files/OwnedDescriptor.h"

namespace pelx {

namespace {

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

class Remover {
public:
    explicit Remover(uint64_t device) : device_(device) {}

    void remove(int folder, const std::string& name, const std::string& shownPath) {
        const std::optional<EntryStatus> status = statusAt(folder, name.c_str());
        if (!status) {
            if (errno != ENOENT) note(errno, "stat", shownPath);
            return;
        }
        if (!S_ISDIR(status->mode)) {
            if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) note(errno, "unlink", shownPath);
            return;
        }
        if (status->device != device_ || status->mountRoot) {
            note(EXDEV, "enter", shownPath);
            return;
        }
        emptyFolder(folder, name, *status, shownPath);
        if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            note(errno, "rmdir", shownPath);
    }

    [[nodiscard]] std::optional<TrashError> firstError() const { return first_; }

private:
    void emptyFolder(int folder, const std::string& name, const EntryStatus& status,
                     const std::string& shownPath) {
        const bool owned = status.owner == ::geteuid();
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        // Never follows a link that was swapped in since the status query.
        if (owned && (status.mode & S_IRWXU) != S_IRWXU)
            (void)::fchmodat(folder, name.c_str(), (status.mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
        OwnedDescriptor child(::openat(folder, name.c_str(), flags));
        if (!child.valid()) {
            note(errno, "open", shownPath);
            return;
        }
        // The name may have been swapped between the status query and the open.
        struct stat opened {};
        if (::fstat(child.get(), &opened) != 0 || static_cast<uint64_t>(opened.st_dev) != device_) {
            note(EXDEV, "enter", shownPath);
            return;
        }
        const std::optional<std::vector<std::string>> names = FolderListing::namesAt(child.get());
        if (!names) {
            note(errno, "read", shownPath);
            return;
        }
        for (const std::string& entry : *names) remove(child.get(), entry, shownPath + "/" + entry);
    }

    void note(int code, const char* operation, const std::string& path) {
        if (!first_) first_ = TrashError::fromErrno(code, operation, path);
    }

    uint64_t device_;
    std::optional<TrashError> first_;
};

} // namespace

std::optional<TrashError> removeTree(int folder, const std::string& name, const std::string& shownPath,
                                     uint64_t device) {
    Remover remover(device);
    remover.remove(folder, name, shownPath);
    return remover.firstError();
}

} // namespace pelx
