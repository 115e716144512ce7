#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Volumes/MountTable.h"

namespace pelx {

/// The mounts a move to the Trash must never carry away. Renaming a folder takes along whatever
/// is mounted inside it, another disk or a bind mount of the user's own folders, so an item that
/// is a mount point, or holds one at any depth, is not to be moved. Built from the mount table
/// read once for a run; each question also asks the item itself whether it is the root of a
/// mount, which sees a mount made on it since the table was read (and is all that guards when
/// the table could not be read). An immutable value; any thread.
class MountGuard {
public:
    explicit MountGuard(const MountTable& table);

    /// A mount point an item meets.
    struct Held {
        std::string mountPoint;
        bool isItem = false; ///< the item itself is the mount point; else it holds it
    };

    /// The mount point that the item at the absolute `path` is or holds, else nothing. The item
    /// itself is not followed (a link moves alone and carries no mount); the folder it lies in
    /// is resolved, so an item reached through a linked folder meets the mounts at their real
    /// places, and the mount point is given as the table has it. An item that is itself the root
    /// of a mount the table does not list gives `path`. Reads the item's status from the disk.
    [[nodiscard]] std::optional<Held> heldMount(const std::string& path) const;

private:
    std::vector<std::string> mountPoints_; ///< sorted, without duplicates
};

} // namespace pelx
