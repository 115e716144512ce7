#include "SafeDeletion/MountGuard.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

#include "Platform/Files/LinkedFolder.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {

namespace {

/// `path` with the folder it lies in resolved and its own name kept; as written when that
/// folder cannot be resolved.
std::string withResolvedFolder(const std::string& path) {
    const std::optional<std::string> folder = platform::resolvedPath(parentPath(path));
    return folder ? joinedPath(*folder, lastPathComponent(path)) : path;
}

/// True when the item at `path`, not followed, is the root of a mount.
bool isMountRoot(const std::string& path) {
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &status) != 0)
        return false;
    return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

} // namespace

MountGuard::MountGuard(const MountTable& table) {
    for (const MountTable::Entry& entry : table.entries()) mountPoints_.push_back(entry.mountPoint);
    std::ranges::sort(mountPoints_);
    const auto [first, last] = std::ranges::unique(mountPoints_);
    mountPoints_.erase(first, last);
}

std::optional<MountGuard::Held> MountGuard::heldMount(const std::string& path) const {
    const std::string item = withResolvedFolder(path);
    if (std::ranges::binary_search(mountPoints_, item)) return Held{item, true};
    // Every mount point below the item sorts right after `item + "/"`.
    const std::string inside = item + "/";
    if (const auto next = std::ranges::lower_bound(mountPoints_, inside);
        next != mountPoints_.end() && next->starts_with(inside))
        return Held{*next, false};
    if (isMountRoot(path)) return Held{path, true};
    return std::nullopt;
}

} // namespace pelx
