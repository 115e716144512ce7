#include <algorithm>
#include <cerrno>
#include <limits>

#include "FileScanner/FileScanner.h"
#include "FileScanner/PackageTypes.h"

namespace pelx {
std::string FileScanner::childPath(const Pending& item, std::string_view name) const {
    std::string path = tree_->path(item.node);
    if (path != "/") path += '/';
    path += name;
    return path;
}

void FileScanner::commit(const Taken& taken, const DirectoryBatch& batch, int failure,
                         ScanIssue::Kind failureKind, int fd, bool boundary) {
    const Pending& item = taken.item;
    ScanTree::Ahead ahead;
    {
        std::unique_lock guard(lock_);
        // Appends never reach into memory another thread is still touching.
        while (!tree_->clearOfClaim(batch.entries.size(), batch.names.size())) wake_.wait(guard);
        if (item.node != ScanTree::root && taken.openError == 0)
            openFolders_->done(tree_->nodes()[item.node].parent);
        if (failure != 0) {
            issues_.push_back({tree_->path(item.node), failureKind, failure});
            if (failure == EPERM || failure == EACCES)
                tree_->mutableNode(item.node).flags.insert(NodeFlags::unreadable);
        }
        if (boundary) tree_->mutableNode(item.node).flags.insert(NodeFlags::boundary);
        // A folder whose reading failed part way keeps the entries read before the failure.
        const size_t queued = queue_.size();
        if (!batch.entries.empty()) appendChildren(item, batch);
        if (fd >= 0)
            openFolders_->add(item.node, fd, item.device, item.depth,
                              static_cast<int>(queue_.size() - queued));
        --active_;
        ahead = tree_->claimAhead();
        wake_.notify_all();
    }
    if (ahead.isEmpty()) return;
    tree_->touchAhead(ahead);
    const std::lock_guard guard(lock_);
    tree_->touched(ahead);
    wake_.notify_all();
}

void FileScanner::appendChildren(const Pending& item, const DirectoryBatch& batch) {
    if (!tree_->reserve(batch.entries.size(), batch.names.size())) {
        issues_.push_back({tree_->path(item.node), ScanIssue::Kind::ioError, EOVERFLOW});
        return;
    }
    const int32_t base = tree_->count();
    const uint32_t nameBase = tree_->appendName(
        std::string_view(reinterpret_cast<const char*>(batch.names.data()), batch.names.size()));
    ScanNode& folder = tree_->mutableNode(item.node);
    folder.childStart = base;
    folder.childCount = static_cast<int32_t>(batch.entries.size());
    int32_t index = base;
    for (const RawEntry& entry : batch.entries) {
        ScanNode node;
        node.nameOffset = nameBase + static_cast<uint32_t>(entry.nameOffset);
        node.nameLength =
            static_cast<uint16_t>(std::min<int64_t>(entry.nameLength, std::numeric_limits<uint16_t>::max()));
        node.parent = item.node;
        node.modified = entry.modified;
        node.fileID = entry.fileID;
        if (entry.error != 0) {
            issues_.push_back(
                {childPath(item, batch.name(entry)), ScanIssue::kindForError(entry.error), entry.error});
        }
        switch (entry.objType) {
        case RawEntry::typeRegular:
            classifyFile(entry, index, node);
            break;
        case RawEntry::typeSymlink:
            node.flags = NodeFlags::symlink;
            // Links can be hard-linked too (package stores do it); their sizes count once, as du's.
            if (entry.linkCount >= 2) markHardLink(entry, node);
            node.logicalSize = entry.logicalSize;
            node.allocatedSize = entry.allocatedSize;
            break;
        case RawEntry::typeDirectory:
            classifyFolder(item, batch.name(entry), entry, index, node);
            break;
        default:
            node.flags = NodeFlags::special;
            break;
        }
        tree_->appendNode(node);
        ++index;
    }
}

void FileScanner::classifyFile(const RawEntry& entry, int32_t index, ScanNode& node) {
    ++fileCount_;
    node.fileCount = 1;
    node.logicalSize = entry.logicalSize;
    node.allocatedSize = entry.allocatedSize;
    node.privateSize = entry.privateSize;
    if (entry.privateSize >= 0) sawPrivate_ = true;
    // Most files carry no flag at all: one test passes them.
    if ((entry.bsdFlags | entry.extFlags) != 0) {
        if (entry.bsdFlags & RawEntry::flagDataless) node.flags.insert(NodeFlags::dataless);
        if (entry.bsdFlags & RawEntry::flagCompressed) node.flags.insert(NodeFlags::compressed);
        if (entry.extFlags & RawEntry::extendedSparse) node.flags.insert(NodeFlags::sparse);
        if (entry.extFlags & RawEntry::extendedMayShareBlocks) {
            node.flags.insert(NodeFlags::mayShareBlocks);
            if (entry.cloneID != 0) tree_->setCloneID(index, entry.cloneID);
        }
    }
    if (entry.linkCount >= 2) markHardLink(entry, node);
    if (!node.flags.contains(NodeFlags::hardLinkDuplicate)) bytes_ += entry.allocatedSize;
}

void FileScanner::markHardLink(const RawEntry& entry, ScanNode& node) {
    node.flags.insert(NodeFlags::hardLinked);
    // Exact (device, inode) pairs: a packed key collides once inode numbers pass 2^40.
    if (!seenHardLinks_.insert({static_cast<uint32_t>(entry.device), entry.fileID}).second)
        node.flags.insert(NodeFlags::hardLinkDuplicate);
}

void FileScanner::classifyFolder(const Pending& item, std::string_view name, const RawEntry& entry,
                                 int32_t index, ScanNode& node) {
    ++dirCount_;
    node.flags = NodeFlags::directory;
    if (PackageTypes::isPackageName(name)) node.flags.insert(NodeFlags::package);
    if (entry.bsdFlags & RawEntry::flagDataless) {
        node.flags.insert(NodeFlags::dataless);
        return;
    }
    const size_t pathLength = item.pathLength + (item.pathLength == 1 ? 0 : 1) + name.size();
    if (excludedLengths_.contains(pathLength) && options_.excludedPaths.contains(childPath(item, name))) {
        node.flags.insert(NodeFlags::skipped);
        return;
    }
    // Another mount is a boundary even on the same device (a bind mount), so it is treated
    // the same whichever of its paths is met first. An entry that could not be examined has
    // no device to compare: it is left unentered below, not passed off as another mount.
    const bool otherMount =
        entry.error == 0 && (entry.device != rootDevice_ || (entry.mountStatus & RawEntry::mountPoint) != 0);
    if (options_.stayOnDevice && otherMount && !options_.allowedDevices.contains(entry.device)) {
        node.flags.insert(NodeFlags::boundary);
        return;
    }
    if (entry.error != 0) return;
    // A folder met again under another path (a bind mount entered) is read once.
    if (tracksFolders_ &&
        !seenDirectories_.insert({static_cast<uint32_t>(entry.device), entry.fileID}).second) {
        return;
    }
    // Inode numbers repeat across devices: readers of the tree key files by (device, inode).
    if (entry.device != item.device) tree_->setDevice(index, entry.device);
    queue_.push_back({index, entry.device, item.depth + 1, pathLength});
}

} // namespace pelx
