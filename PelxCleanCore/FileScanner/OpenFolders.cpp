/*
 * Pairs a map of waiting folders with a list of those that hold a descriptor. `add` enters a
 * folder with its number of subfolders, each `take` turns one of them from pending into a use, and
 * `done` ends that use; once both counts are zero the entry is retired. Closing a descriptor to
 * stay within the limit leaves the entry in the map with `fd` at -1, and the next `take` reopens
 * it. The map and the list must change together: a folder is in `open_` exactly while its `fd` is
 * not negative.
 */
#include "FileScanner/OpenFolders.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelx {
namespace {

// O_NOFOLLOW makes a step fail when the name has become a symbolic link, so a reopening is not led
// elsewhere.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Steps looked up or climbed through ".." to reach a folder from below: enough for the way back
// up a chain, and a bound on the work when the folder lies further away.
constexpr int32_t climbLimit = 256;

// A successful or failed close may change errno, which still has to reach the caller of `take`.
void closeKeepingErrno(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

} // namespace

OpenFolders::OpenFolders(const ScanTree& tree, int root, size_t limit)
    : tree_(tree), root_(root), limit_(limit) {}

OpenFolders::~OpenFolders() {
    for (const int32_t folder : open_) ::close(folders_[folder].fd);
}

void OpenFolders::add(int32_t folder, int fd, int32_t device, int32_t depth, int subfolders) {
    if (subfolders == 0) {
        ::close(fd);
        return;
    }
    folders_[folder] = {fd, device, depth, subfolders, 0};
    open_.push_back(folder);
    keepWithinLimit();
}

int OpenFolders::take(int32_t folder) {
    if (folder == ScanTree::root) return root_;
    const auto found = folders_.find(folder);
    Folder& entry = found->second;
    // Counted before the reopening, so a failed `take` uses up its subfolder too and the entry can
    // still reach zero.
    --entry.pending;
    if (entry.fd < 0 && !reopen(folder, entry)) {
        const int error = errno;
        if (entry.pending == 0 && entry.users == 0) folders_.erase(found);
        errno = error;
        return -1;
    }
    // Must precede the limit check: an idle folder could lose the very descriptor returned here.
    ++entry.users;
    keepWithinLimit();
    return entry.fd;
}

void OpenFolders::done(int32_t folder) {
    if (folder == ScanTree::root) return;
    Folder& entry = folders_.find(folder)->second;
    if (--entry.users == 0 && entry.pending == 0) {
        retire(folder);
        return;
    }
    keepWithinLimit();
}

bool OpenFolders::isFolder(int fd, int32_t node, int32_t device) const {
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO, &status) != 0) return false;
    // Packed the same way as `RawEntry::device`: major 8, minor 1 gives 8388609.
    const auto opened = static_cast<int32_t>((status.stx_dev_major << 20) | status.stx_dev_minor);
    return opened == device && status.stx_ino == tree_[node].fileID;
}

bool OpenFolders::reopen(int32_t folder, Folder& entry) {
    int fd = throughDescendant(folder, entry);
    if (fd < 0) fd = fromAncestor(folder);
    if (fd < 0) return false;
    entry.fd = fd;
    open_.push_back(folder);
    return true;
}

int OpenFolders::climb(int fd, int steps, int32_t folder, int32_t device) const {
    int current = fd;
    for (int step = 0; step < steps; ++step) {
        const int up = ::openat(current, "..", folderFlags);
        // The starting descriptor belongs to the caller; only those opened on the way are closed.
        if (current != fd) ::close(current);
        if (up < 0) return -1;
        current = up;
    }
    if (isFolder(current, folder, device)) return current;
    ::close(current);
    return -1;
}

int OpenFolders::throughDescendant(int32_t folder, const Folder& entry) const {
    for (const int32_t held : open_) {
        const Folder& below = folders_.at(held);
        if (below.depth <= entry.depth || below.depth - entry.depth > climbLimit) continue;
        int32_t node = held;
        // Equal depth alone does not prove descent, so the parents are followed: from depth 7 to
        // depth 4 takes three steps, which must end at `folder`.
        for (int32_t depth = below.depth; depth > entry.depth; --depth) node = tree_[node].parent;
        if (node != folder) continue;
        const int fd = climb(below.fd, below.depth - entry.depth, folder, entry.device);
        if (fd >= 0) return fd;
    }
    return -1;
}

int OpenFolders::fromAncestor(int32_t folder) const {
    // The folders between the nearest one still open and `folder`, innermost first.
    std::vector<int32_t> chain;
    int start = root_;
    for (int32_t node = folder; node != ScanTree::root; node = tree_[node].parent) {
        const auto found = folders_.find(node);
        if (node != folder && found != folders_.end() && found->second.fd >= 0) {
            start = found->second.fd;
            break;
        }
        chain.push_back(node);
    }
    int fd = start;
    // Walks outermost first. With a open and c wanted in a/b/c, the chain is c, b: b is opened
    // from a, then c from b.
    for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
        const std::string name(tree_.nameBytes(*step));
        const int next = ::openat(fd, name.c_str(), folderFlags);
        if (fd != start) closeKeepingErrno(fd);
        if (next < 0) return -1;
        // A folder already retired has no entry here, so its device comes from the tree.
        const auto found = folders_.find(*step);
        if (!isFolder(next, *step, found != folders_.end() ? found->second.device : tree_.device(*step))) {
            ::close(next);
            // Set after the close, which could overwrite it.
            errno = ENOENT;
            return -1;
        }
        fd = next;
    }
    return fd;
}

void OpenFolders::retire(int32_t folder) {
    const auto found = folders_.find(folder);
    // Copied because erasing the entry would leave a reference dangling.
    const Folder entry = found->second;
    folders_.erase(found);
    if (entry.fd < 0) return;
    open_.erase(std::find(open_.begin(), open_.end(), folder));
    // More waiting folders than open ones means at least one lacks a descriptor; otherwise the
    // climb is skipped.
    if (folders_.size() > open_.size()) reopenAbove(folder, entry.fd);
    ::close(entry.fd);
    keepWithinLimit();
}

void OpenFolders::reopenAbove(int32_t folder, int fd) {
    int steps = 0;
    auto above = folders_.end();
    for (int32_t node = folder; node != ScanTree::root && above == folders_.end() && steps < climbLimit;) {
        node = tree_[node].parent;
        ++steps;
        above = folders_.find(node);
    }
    // Only the nearest waiting folder is considered; if it is already open, nothing above it is
    // tried.
    if (above == folders_.end() || above->second.fd >= 0) return;
    const int reopened = climb(fd, steps, above->first, above->second.device);
    if (reopened < 0) return;
    above->second.fd = reopened;
    open_.push_back(above->first);
}

void OpenFolders::keepWithinLimit() {
    while (open_.size() > limit_) {
        // The shallowest idle folder: a scan takes deep folders first, so it is needed last.
        auto chosen = open_.end();
        for (auto it = open_.begin(); it != open_.end(); ++it) {
            const Folder& entry = folders_[*it];
            if (entry.users == 0 && (chosen == open_.end() || entry.depth < folders_[*chosen].depth))
                chosen = it;
        }
        // Every open folder is in use, so the limit stays exceeded until a later call finds an
        // idle one.
        if (chosen == open_.end()) return;
        Folder& entry = folders_[*chosen];
        ::close(entry.fd);
        entry.fd = -1;
        *chosen = open_.back();
        // The last element has filled the gap, so removal shifts nothing; the order of `open_`
        // carries no meaning.
        open_.pop_back();
    }
}

} // namespace pelx
