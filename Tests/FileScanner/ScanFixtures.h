#pragma once

// Shared helpers of the scanner tests: tree invariants, expected totals from plain status
// calls, and a gate to hold a scanning thread at a chosen point.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

#include "FileScanner/ScanTree.h"

namespace pelx::test {

/// Checks what every reader of a finished tree relies on: contiguous children after their
/// folder, and folder totals equal to the sums over their children.
inline void expectConsistentTree(const ScanTree& tree) {
    const auto nodes = tree.nodes();
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes[0].parent, -1);
    EXPECT_TRUE(nodes[0].flags.contains(NodeFlags::directory));
    for (int32_t i = 0; i < tree.count(); ++i) {
        const ScanNode& node = nodes[i];
        if (i > 0) {
            EXPECT_LT(node.parent, i);
        }
        if (!node.flags.contains(NodeFlags::directory)) {
            EXPECT_EQ(node.childCount, 0);
            continue;
        }
        uint32_t files = 0;
        int64_t logical = 0, allocated = 0;
        for (const int32_t child : tree.children(i)) {
            EXPECT_EQ(nodes[child].parent, i);
            files += nodes[child].fileCount;
            if (nodes[child].flags.contains(NodeFlags::hardLinkDuplicate)) continue;
            logical += nodes[child].logicalSize;
            allocated += nodes[child].allocatedSize;
        }
        EXPECT_EQ(node.fileCount, files) << tree.displayPath(i);
        EXPECT_EQ(node.logicalSize, logical) << tree.displayPath(i);
        EXPECT_EQ(node.allocatedSize, allocated) << tree.displayPath(i);
    }
}

/// Totals of a folder tree by plain status calls: every non-folder counted once per inode
/// (links and specials included, as the scanner keeps their own sizes), regular files counted
/// once per link.
struct Totals {
    int64_t files = 0;
    int64_t folders = 0;
    int64_t logical = 0;
    int64_t allocated = 0;
};

inline void addTotals(const std::string& path, Totals& totals, std::set<std::pair<dev_t, ino_t>>& seen) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return;
    ++totals.folders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string child = path + "/" + name;
        struct stat st {};
        if (::lstat(child.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            addTotals(child, totals, seen);
            continue;
        }
        if (S_ISREG(st.st_mode)) ++totals.files;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
        if (!seen.insert({st.st_dev, st.st_ino}).second) continue;
        totals.logical += st.st_size;
        totals.allocated += st.st_blocks * 512;
    }
    ::closedir(dir);
}

inline Totals totalsOf(const std::string& path) {
    Totals totals;
    std::set<std::pair<dev_t, ino_t>> seen;
    addTotals(path, totals, seen);
    return totals;
}

/// A one-shot signal between threads.
class Gate {
public:
    void open() {
        const std::lock_guard guard(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock guard(mutex_);
        changed_.wait(guard, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

} // namespace pelx::test
