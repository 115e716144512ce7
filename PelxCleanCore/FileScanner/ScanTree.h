#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "FileScanner/ScanNode.h"
#include "FileScanner/SizeKind.h"
#include "Platform/Process/ReservedMemory.h"

namespace pelx {

/// One scan's tree: every entry met under the scan root as a flat array of 64-byte nodes
/// (node 0 the root, a folder's children contiguous and after it), all names back to back in
/// one byte buffer. Names are the file system's raw bytes: `path(of:)` gives the exact byte path
/// used for every file operation, `displayPath(of:)` and `name(of:)` a form with invalid UTF-8
/// repaired, for showing only.
///
/// Storage: node and name buffers are reserved address space grown in place, so appending never
/// copies what is already there (a scan appends millions of nodes under one lock) and pointers
/// to earlier nodes stay valid while the scan runs.
///
/// Threading: while a scan runs only the scanner writes the tree, under the scanner's lock, and
/// nobody else sees it. A finished tree may be read by any number of threads at once;
/// `markRemoved` is the only later writer and must not run while another thread reads the tree.
class ScanTree {
public:
    /// Limits of the format: 32-bit signed node indices, 32-bit name offsets.
    static constexpr size_t maximumNodes = 2'147'483'646;
    static constexpr size_t maximumNameBytes = 4'294'967'294;
    /// Address space reserved by default: room for 256 million nodes and 4 GiB of names.
    static constexpr size_t defaultNodeReservation = size_t{1} << 28;
    static constexpr size_t defaultNameReservation = maximumNameBytes;
    static constexpr int32_t root = 0;

    /// An empty tree; the scanner appends the root itself. The reservations cap how much the
    /// tree can hold (`reserve` answers false beyond them); smaller values suit tests.
    ScanTree(std::string rootPath, int32_t rootDevice, size_t nodeReservation = defaultNodeReservation,
             size_t nameReservation = defaultNameReservation);
    ScanTree(const ScanTree&) = delete;
    ScanTree& operator=(const ScanTree&) = delete;

    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(nodeCount_); }
    [[nodiscard]] std::span<const ScanNode> nodes() const { return {nodeData(), nodeCount_}; }
    [[nodiscard]] std::span<const uint8_t> names() const { return {nameData(), nameCount_}; }
    [[nodiscard]] const std::unordered_map<int32_t, uint64_t>& cloneIDs() const { return cloneIDs_; }
    [[nodiscard]] const std::string& rootPath() const { return rootPath_; }
    [[nodiscard]] int32_t rootDevice() const { return rootDevice_; }
    /// The device number of the file system holding node `i`: the device recorded for the
    /// nearest folder at or above it (see `setDevice`), else `rootDevice`. A file's identity is
    /// (device, fileID): inode numbers repeat across devices (every btrfs subvolume has its own).
    [[nodiscard]] int32_t device(int32_t i) const;

    /// A copy of node `i`.
    [[nodiscard]] ScanNode operator[](int32_t i) const { return nodeData()[i]; }
    /// The indices `childStart ..< childStart + childCount`, removed children included.
    [[nodiscard]] std::ranges::iota_view<int32_t, int32_t> children(int32_t i) const;

    /// The node's raw name bytes; the root path for node 0.
    [[nodiscard]] std::string_view nameBytes(int32_t i) const;
    /// The name decoded as UTF-8, invalid sequences replaced by U+FFFD; the root path for node 0.
    [[nodiscard]] std::string name(int32_t i) const;
    /// `name(of:)`, except for node 0: the root path's last component ("/" for "/").
    [[nodiscard]] std::string displayName(int32_t i) const;
    /// The exact absolute byte path of the node: the root path, then each name from the
    /// outermost down, joined by "/" (never doubled after a root of "/").
    [[nodiscard]] std::string path(int32_t i) const;
    /// `path(of:)` with invalid UTF-8 repaired; for showing, never for opening.
    [[nodiscard]] std::string displayPath(int32_t i) const;
    /// The lower-case extension (1 to 12 bytes after the last dot, no space after it, never a
    /// leading dot), or "".
    [[nodiscard]] std::string fileExtension(int32_t i) const;
    /// `allocatedSize` for allocated, else `logicalSize`.
    [[nodiscard]] int64_t size(int32_t i, SizeKind kind) const;
    /// Children not removed, largest first; equal sizes keep index order.
    [[nodiscard]] std::vector<int32_t> sortedChildren(int32_t i, SizeKind kind) const;
    /// True when `a` is a strict ancestor of `b`.
    [[nodiscard]] bool isAncestor(int32_t a, int32_t b) const;
    /// The ancestors from the root down to the parent; empty for the root.
    [[nodiscard]] std::vector<int32_t> ancestors(int32_t i) const;
    /// The node of an absolute byte path, compared byte for byte with the stored names (no case
    /// folding or normalisation; doubled and trailing slashes ignored); nothing when the path
    /// lies outside the root or is not in the tree. Removed nodes are still found.
    [[nodiscard]] std::optional<int32_t> index(std::string_view path) const;
    /// Calls `visit` for every file node (not folder, link, special or removed) of a subtree:
    /// in index order for the whole tree (`under` == 0), else depth first, later children first.
    void forEachFile(int32_t under, const std::function<void(int32_t, const ScanNode&)>& visit) const;
    /// Flags the subtree of `i` removed and takes it out of every ancestor's totals. Ignores the
    /// root, negative indices and nodes already removed.
    void markRemoved(int32_t i);

    // Writing, for the scanner only, under its lock.

    /// Makes room for `moreNodes` nodes and `moreNameBytes` name bytes; false when that would
    /// pass the tree's limits (nothing is appended then).
    [[nodiscard]] bool reserve(size_t moreNodes, size_t moreNameBytes);
    /// Appends a node (room reserved first) and returns its index.
    int32_t appendNode(const ScanNode& node) {
        nodeData()[nodeCount_] = node;
        return static_cast<int32_t>(nodeCount_++);
    }
    /// Appends name bytes (room reserved first) and returns their offset.
    uint32_t appendName(std::string_view bytes);
    [[nodiscard]] ScanNode& mutableNode(int32_t i) { return nodeData()[i]; }
    void setCloneID(int32_t i, uint64_t cloneID) { cloneIDs_[i] = cloneID; }
    /// Records the device of a folder that was entered although its device differs from its
    /// parent's; everything below it inherits that device.
    void setDevice(int32_t folder, int32_t device) { devices_[folder] = device; }

    /// Memory next in line for appends, as byte ranges of the node and the name buffers.
    struct Ahead {
        size_t nodeFrom = 0;
        size_t nodeTo = 0;
        size_t nameFrom = 0;
        size_t nameTo = 0;
        [[nodiscard]] bool isEmpty() const { return nodeFrom == nodeTo && nameFrom == nameTo; }
    };
    // The first write to a fresh page is slow (a page fault; on some virtual machines tens of
    // microseconds more) and appends run under the scanner's lock, so the scanner has the memory
    // next in line touched by a thread outside the lock: `claimAhead` hands out a stretch past
    // the end (one claim out at a time), `touchAhead` touches it without the lock, `touched`
    // ends the claim. Until then no append may reach into the claim (`clearOfClaim`).
    /// Under the lock: the next stretch to touch, or nothing (enough touched, or a claim out).
    [[nodiscard]] Ahead claimAhead();
    /// Without the lock, by the claim's holder: backs the claimed memory and reads a byte of each
    /// page, which makes later writes to it fast. Leaves the contents unchanged.
    void touchAhead(const Ahead& ahead) const;
    /// Under the lock: ends the claim.
    void touched(const Ahead& ahead);
    /// Under the lock: whether appending that many nodes and name bytes stays out of the claim.
    [[nodiscard]] bool clearOfClaim(size_t moreNodes, size_t moreNameBytes) const;

private:
    [[nodiscard]] ScanNode* nodeData() const { return static_cast<ScanNode*>(nodeMemory_.base()); }
    [[nodiscard]] uint8_t* nameData() const { return static_cast<uint8_t*>(nameMemory_.base()); }

    std::string rootPath_;
    int32_t rootDevice_;
    ReservedMemory nodeMemory_;
    ReservedMemory nameMemory_;
    size_t nodeCapacity_;
    size_t nameCapacity_;
    size_t nodeCount_ = 0;
    size_t nameCount_ = 0;
    size_t nodesTouched_ = 0; ///< bytes of the node buffer touched ahead
    size_t namesTouched_ = 0;
    bool claimOut_ = false;
    Ahead claim_;
    std::unordered_map<int32_t, uint64_t> cloneIDs_;
    std::unordered_map<int32_t, int32_t> devices_;
};

} // namespace pelx
