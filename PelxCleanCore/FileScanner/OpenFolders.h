#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "FileScanner/ScanTree.h"

namespace pelx {

/// The descriptors of the folders a scan has read and whose subfolders are still to be opened:
/// each subfolder is opened by its name from its parent's descriptor, so no path is ever longer
/// than one name and a folder chain of any depth costs one open per folder.
///
/// At most `limit` descriptors are held (plus those in use), so the open-file limit is never
/// reached: past it the shallowest idle folder gives up its descriptor. A folder is opened again
/// through ".." from the folder below it that is given up last (the way back up a deep chain),
/// else from the nearest open folder below it, else by name from the nearest open folder above
/// it, and only if it is still the folder that was read (its device and inode); a folder that
/// was moved or replaced meanwhile is not reached again.
///
/// Threading: not thread-safe; the scanner calls it under its lock only. A descriptor returned
/// by `take` may be used without the lock until the matching `done`.
class OpenFolders {
public:
    /// `root` stays open and owned by the caller; `tree` is read (parents, names, inodes).
    OpenFolders(const ScanTree& tree, int root, size_t limit);
    ~OpenFolders();
    OpenFolders(const OpenFolders&) = delete;
    OpenFolders& operator=(const OpenFolders&) = delete;

    /// Keeps `fd` (taken over) for the folder `folder` at `depth` below the root, of device
    /// `device`, until its `subfolders` have all been taken; closes it at once when there are none.
    void add(int32_t folder, int fd, int32_t device, int32_t depth, int subfolders);
    /// A descriptor of `folder` for opening one of its subfolders, which is counted as taken;
    /// valid until the matching `done`. -1 with errno when the folder cannot be reached again as
    /// the folder that was read (ENOENT when it was replaced); no `done` follows then.
    [[nodiscard]] int take(int32_t folder);
    /// Ends a successful `take`.
    void done(int32_t folder);

    /// Descriptors held now, the root's not counted.
    [[nodiscard]] size_t held() const { return open_.size(); }

private:
    struct Folder {
        int fd = -1;
        int32_t device = 0;
        int32_t depth = 0;
        int pending = 0; ///< subfolders not yet taken
        int users = 0;   ///< takes not yet done
    };

    [[nodiscard]] bool isFolder(int fd, int32_t node, int32_t device) const;
    /// Opens `folder` again into `entry.fd`; false with errno when it cannot be reached.
    bool reopen(int32_t folder, Folder& entry);
    /// Through ".." of the nearest open folder below `folder`.
    [[nodiscard]] int throughDescendant(int32_t folder, const Folder& entry) const;
    /// By name from the nearest open folder above `folder`, each step checked.
    [[nodiscard]] int fromAncestor(int32_t folder) const;
    /// `steps` times ".." from `fd` (which stays open), if that is still `folder`; else -1.
    [[nodiscard]] int climb(int fd, int steps, int32_t folder, int32_t device) const;
    /// Gives the nearest folder above `folder` still waiting, when closed, the descriptor it
    /// gets through ".." from `fd`: on the way back up a deep chain that is a few steps.
    void reopenAbove(int32_t folder, int fd);
    void retire(int32_t folder);
    void keepWithinLimit();

    const ScanTree& tree_;
    const int root_;
    const size_t limit_;
    std::unordered_map<int32_t, Folder> folders_;
    std::vector<int32_t> open_; ///< folders holding a descriptor
};

} // namespace pelx
