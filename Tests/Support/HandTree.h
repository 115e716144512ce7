/*
 * Lists a folder tree breadth first and appends one node per entry to a ScanTree. A queue carries
 * each directory's node index, path and device from the moment its node is appended until its own
 * children are listed, so siblings form one run. Entries are read with lstat, so a symlink becomes
 * a leaf and is not followed. The set of device and inode pairs lasts for the whole walk and ties
 * together hard links that lie in different folders.
 */
#pragma once

// A scan tree built by hand from a real folder, for the finder's tests: the layout a scan
// writes (a folder's children contiguous, appended after it), with the flags the finder reads.
#include <algorithm>
#include <deque>
#include <dirent.h>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utility>
#include <vector>

#include "FileScanner/PackageTypes.h"
#include "FileScanner/ScanTree.h"

namespace pelx::test {

/// Device numbers as the scanner records them: (major << 20) | minor.
inline int32_t deviceNumber(dev_t device) {
    // Major 8, minor 1 gives 8388608 | 1 = 8388609. A minor of 1 << 20 or more would run into the
    // major's bits.
    return static_cast<int32_t>((major(device) << 20) | minor(device));
}

inline std::unique_ptr<ScanTree> handTree(const std::string& root) {
    struct stat rootStatus {};
    ::lstat(root.c_str(), &rootStatus);
    auto tree = std::make_unique<ScanTree>(root, deviceNumber(rootStatus.st_dev), 1 << 16, 1 << 22);
    (void)tree->reserve(1, 0);
    ScanNode rootNode;
    rootNode.flags = NodeFlags::directory;
    rootNode.fileID = rootStatus.st_ino;
    tree->appendNode(rootNode);

    std::set<std::pair<dev_t, ino_t>> seenLinks;
    std::deque<std::tuple<int32_t, std::string, dev_t>> folders{{ScanTree::root, root, rootStatus.st_dev}};
    while (!folders.empty()) {
        // This copies the queue's front, so the values outlive the pop_front that follows.
        const auto [folder, path, folderDevice] = folders.front();
        folders.pop_front();
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(dir);
        }
        // readdir promises no order. Sorting fixes the order of siblings, and with it which of
        // several hard links is met first.
        std::ranges::sort(names);
        // A folder that is empty or cannot be opened has no names here and keeps the child range
        // its node was made with.
        if (names.empty() || !tree->reserve(names.size(), 1 << 16)) continue;
        // Taken before the first child is appended, so the count is where the run of children
        // begins.
        tree->mutableNode(folder).childStart = tree->count();
        tree->mutableNode(folder).childCount = static_cast<int32_t>(names.size());
        for (const std::string& name : names) {
            const std::string childPath = path + "/" + name;
            struct stat status {};
            ::lstat(childPath.c_str(), &status);
            ScanNode node;
            node.nameOffset = tree->appendName(name);
            node.nameLength = static_cast<uint16_t>(name.size());
            node.parent = folder;
            node.modified = status.st_mtime;
            node.fileID = status.st_ino;
            node.privateSize = -1;
            if (S_ISDIR(status.st_mode)) {
                node.flags = NodeFlags::directory;
                if (PackageTypes::isPackageName(name)) node.flags.insert(NodeFlags::package);
            } else if (S_ISLNK(status.st_mode)) {
                node.flags = NodeFlags::symlink;
            } else if (S_ISREG(status.st_mode)) {
                node.fileCount = 1;
                node.logicalSize = status.st_size;
                // st_blocks counts units of 512 bytes whatever the file system's block size: 8
                // blocks are 4096 bytes.
                node.allocatedSize = status.st_blocks * 512;
                if (status.st_nlink > 1) {
                    node.flags = NodeFlags::hardLinked;
                    // insert reports false for a pair already present. For links "a" and "b" in
                    // one folder, "a" is only hardLinked, while "b" is also hardLinkDuplicate;
                    // both keep their full sizes.
                    if (!seenLinks.insert({status.st_dev, status.st_ino}).second)
                        node.flags.insert(NodeFlags::hardLinkDuplicate);
                }
            } else {
                node.flags = NodeFlags::special;
            }
            const int32_t index = tree->appendNode(node);
            if (S_ISDIR(status.st_mode)) {
                // Only a folder on another device than its parent, such as a mount point, gets a
                // device entry.
                if (status.st_dev != folderDevice) tree->setDevice(index, deviceNumber(status.st_dev));
                folders.emplace_back(index, childPath, status.st_dev);
            }
        }
    }
    return tree;
}

} // namespace pelx::test
