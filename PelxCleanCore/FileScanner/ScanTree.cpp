/*
 * Stores one scan as a flat node array and a name buffer, and answers questions by following
 * parent links up or child ranges down. Writing has a fixed order: `reserve` makes room in both
 * buffers, then names and nodes are appended without further checks. `claimAhead`, `touchAhead`
 * and `touched` form a cycle around a single shared claim, which `clearOfClaim` guards against
 * appends. Folder totals are stored rather than summed on demand, so `markRemoved` must correct
 * every ancestor.
 */
#include "FileScanner/ScanTree.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

#include "Base/Utf8.h"

namespace pelx {

// The capacities are worked out from what the buffers report as reserved, so both buffers must
// stay declared, and thus initialised, before them.
ScanTree::ScanTree(std::string rootPath, int32_t rootDevice, size_t nodeReservation, size_t nameReservation)
    : rootPath_(std::move(rootPath)), rootDevice_(rootDevice),
      nodeMemory_(std::min(nodeReservation, maximumNodes) * sizeof(ScanNode), 64 * sizeof(ScanNode)),
      nameMemory_(std::min(nameReservation, maximumNameBytes), 4096),
      nodeCapacity_(std::min(nodeMemory_.reserved() / sizeof(ScanNode), maximumNodes)),
      nameCapacity_(std::min(nameMemory_.reserved(), maximumNameBytes)) {}

bool ScanTree::reserve(size_t moreNodes, size_t moreNameBytes) {
    // Compares with the room left instead of adding to the count, so a huge request cannot
    // overflow. With capacity 100 and 90 nodes in use, 10 more pass and 11 fail.
    if (moreNodes > nodeCapacity_ - nodeCount_ || moreNameBytes > nameCapacity_ - nameCount_) return false;
    return nodeMemory_.makeUsable((nodeCount_ + moreNodes) * sizeof(ScanNode)) &&
           nameMemory_.makeUsable(nameCount_ + moreNameBytes);
}

uint32_t ScanTree::appendName(std::string_view bytes) {
    // Fits in 32 bits because the name capacity is capped at `maximumNameBytes`.
    const auto offset = static_cast<uint32_t>(nameCount_);
    // An empty view may hold a null pointer, which `memcpy` must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(nameData() + nameCount_, bytes.data(), bytes.size());
    nameCount_ += bytes.size();
    return offset;
}

namespace {

// A few thousand nodes' worth: touched in well under a millisecond, and little memory ahead.
constexpr size_t nodeStretch = 131'072;
constexpr size_t nameStretch = 32'768;
constexpr size_t touchPage = 4096;

// The page-aligned stretch of `length` bytes past `end` to touch, within `usable` bytes, when
// fewer than half of it is touched already; else an empty range.
std::pair<size_t, size_t> stretchPast(size_t end, size_t touchedEnd, size_t usable, size_t length) {
    // Waiting until under half is left makes claims few and large: for a length of 32,768, nothing
    // is handed out while 16,384 or more touched bytes lie past `end`.
    if (touchedEnd >= end + length / 2) return {0, 0};
    // Rounds up to a page start, past both the data and what is touched already. With `end` 5,000
    // and nothing touched, `from` is 8,192 and `to` at most 40,960.
    const size_t from = (std::max(touchedEnd, end) + touchPage - 1) / touchPage * touchPage;
    const size_t to = std::min(from + length, usable);
    return to > from ? std::pair{from, to} : std::pair<size_t, size_t>{0, 0};
}

} // namespace

ScanTree::Ahead ScanTree::claimAhead() {
    if (claimOut_) return {};
    Ahead ahead;
    std::tie(ahead.nodeFrom, ahead.nodeTo) =
        stretchPast(nodeCount_ * sizeof(ScanNode), nodesTouched_, nodeMemory_.usable(), nodeStretch);
    std::tie(ahead.nameFrom, ahead.nameTo) =
        stretchPast(nameCount_, namesTouched_, nameMemory_.usable(), nameStretch);
    // An empty answer opens no claim, so it must not be passed to `touched`, which would end a
    // claim held by another thread.
    if (ahead.isEmpty()) return {};
    claim_ = ahead;
    claimOut_ = true;
    return ahead;
}

void ScanTree::touchAhead(const Ahead& ahead) const {
    nodeMemory_.touch(ahead.nodeFrom, ahead.nodeTo - ahead.nodeFrom);
    nameMemory_.touch(ahead.nameFrom, ahead.nameTo - ahead.nameFrom);
}

void ScanTree::touched(const Ahead& ahead) {
    // The maximum matters when just one buffer had a stretch: the other range is 0 to 0 and must
    // not set its mark back.
    nodesTouched_ = std::max(nodesTouched_, ahead.nodeTo);
    namesTouched_ = std::max(namesTouched_, ahead.nameTo);
    claimOut_ = false;
}

bool ScanTree::clearOfClaim(size_t moreNodes, size_t moreNameBytes) const {
    if (!claimOut_) return true;
    // An empty range starts at 0, so without the first test it would block every append. An append
    // may end exactly where the claim starts.
    const bool nodesClear =
        claim_.nodeFrom == claim_.nodeTo || (nodeCount_ + moreNodes) * sizeof(ScanNode) <= claim_.nodeFrom;
    const bool namesClear = claim_.nameFrom == claim_.nameTo || nameCount_ + moreNameBytes <= claim_.nameFrom;
    return nodesClear && namesClear;
}

int32_t ScanTree::device(int32_t i) const {
    if (devices_.empty()) return rootDevice_;
    // Starts at the node itself, so a folder with a recorded device answers with its own; the
    // nearest record wins over those further up.
    for (int32_t n = i; n >= 0; n = nodeData()[n].parent) {
        const auto found = devices_.find(n);
        if (found != devices_.end()) return found->second;
    }
    return rootDevice_;
}

std::ranges::iota_view<int32_t, int32_t> ScanTree::children(int32_t i) const {
    const ScanNode& n = nodeData()[i];
    if (n.childCount <= 0) return {0, 0};
    return {n.childStart, n.childStart + n.childCount};
}

std::string_view ScanTree::nameBytes(int32_t i) const {
    if (i == root) return rootPath_;
    const ScanNode& n = nodeData()[i];
    // The view points into the name buffer, which grows in place, so it stays valid as long as the
    // tree lives.
    return {reinterpret_cast<const char*>(nameData()) + n.nameOffset, n.nameLength};
}

std::string ScanTree::name(int32_t i) const { return repairedUtf8(nameBytes(i)); }

std::string ScanTree::displayName(int32_t i) const {
    if (i != root) return name(i);
    std::string_view p = rootPath_;
    if (p == "/") return "/";
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const auto slash = p.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
    // `last` is empty for a root such as "//", which is trimmed to "/" and has nothing after its
    // slash; the root path is then shown whole.
    return repairedUtf8(last.empty() ? std::string_view(rootPath_) : last);
}

std::string ScanTree::path(int32_t i) const {
    if (i == root) return rootPath_;
    std::vector<int32_t> chain;
    // Stops before the root, whose name is the full root path and already begins the result.
    for (int32_t n = i; n > root; n = nodeData()[n].parent) chain.push_back(n);
    std::string result = rootPath_;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (result.empty() || result.back() != '/') result += '/';
        result += nameBytes(*it);
    }
    return result;
}

std::string ScanTree::displayPath(int32_t i) const { return repairedUtf8(path(i)); }

std::string ScanTree::fileExtension(int32_t i) const {
    if (i == root) return {};
    const std::string_view name = nameBytes(i);
    if (name.size() < 2) return {};
    // Never looks at index 0, so ".bashrc" has no extension. In "a.gz" the dot is at 1, leaving 4
    // - 1 - 1 = 2 bytes, "gz". The size test above also keeps `size() - 1` from wrapping for an
    // empty name.
    for (size_t k = name.size() - 1; k >= 1; --k) {
        if (name[k] == ' ') return {};
        if (name[k] == '.') {
            const size_t after = name.size() - k - 1;
            if (after == 0 || after > 12) return {};
            return lowercased(repairedUtf8(name.substr(k + 1)));
        }
    }
    return {};
}

int64_t ScanTree::size(int32_t i, SizeKind kind) const {
    const ScanNode& n = nodeData()[i];
    return kind == SizeKind::allocated ? n.allocatedSize : n.logicalSize;
}

std::vector<int32_t> ScanTree::sortedChildren(int32_t i, SizeKind kind) const {
    std::vector<int32_t> result;
    for (int32_t c : children(i))
        if (!nodeData()[c].flags.contains(NodeFlags::removed)) result.push_back(c);
    std::stable_sort(result.begin(), result.end(),
                     [&](int32_t a, int32_t b) { return size(a, kind) > size(b, kind); });
    return result;
}

bool ScanTree::isAncestor(int32_t a, int32_t b) const {
    int32_t n = b;
    while (true) {
        const int32_t parent = nodeData()[n].parent;
        if (parent < 0) return false;
        if (parent == a) return true;
        // Comes after the comparison with `a`, so that the root itself is still recognised as an
        // ancestor.
        if (parent == root) return false;
        n = parent;
    }
}

std::vector<int32_t> ScanTree::ancestors(int32_t i) const {
    std::vector<int32_t> result;
    for (int32_t n = nodeData()[i].parent; n >= 0; n = nodeData()[n].parent) result.push_back(n);
    std::reverse(result.begin(), result.end());
    return result;
}

std::optional<int32_t> ScanTree::index(std::string_view path) const {
    if (nodeCount_ == 0) return std::nullopt;
    if (path == rootPath_) return root;
    std::string prefix = rootPath_;
    // The closing slash keeps a sibling out: with the root "/data", the path "/database/x" does
    // not match "/data/".
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    if (!path.starts_with(prefix)) return std::nullopt;
    std::string_view rest = path.substr(prefix.size());
    int32_t current = root;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view piece = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (piece.empty()) continue;
        const auto range = children(current);
        const auto match = std::ranges::find_if(range, [&](int32_t c) { return nameBytes(c) == piece; });
        if (match == range.end()) return std::nullopt;
        current = *match;
    }
    return current;
}

void ScanTree::forEachFile(int32_t under, const std::function<void(int32_t, const ScanNode&)>& visit) const {
    constexpr NodeFlags notFiles{NodeFlags::directory, NodeFlags::symlink, NodeFlags::special,
                                 NodeFlags::removed};
    if (under == root) {
        // Judges each node by its own flags without looking at its folder, which works because
        // `markRemoved` flags a whole subtree and not just its top.
        for (size_t i = 0; i < nodeCount_; ++i) {
            const ScanNode node = nodeData()[i];
            if (!node.flags.intersects(notFiles)) visit(static_cast<int32_t>(i), node);
        }
        return;
    }
    std::vector<int32_t> stack{under};
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        const ScanNode node = nodeData()[i];
        // Skipping a removed folder here prunes everything below it.
        if (node.flags.contains(NodeFlags::removed)) continue;
        if (node.flags.contains(NodeFlags::directory)) {
            for (int32_t c : children(i)) stack.push_back(c);
            continue;
        }
        if (node.flags.intersects(NodeFlags{NodeFlags::symlink, NodeFlags::special})) continue;
        visit(i, node);
    }
}

void ScanTree::markRemoved(int32_t i) {
    if (i <= root || static_cast<size_t>(i) >= nodeCount_) return;
    const ScanNode removed = nodeData()[i];
    // Keeps a second call from subtracting the same sizes again.
    if (removed.flags.contains(NodeFlags::removed)) return;

    // Flags only; descendants keep their sizes. What was removed earlier inside this subtree has
    // already left its total: a folder of 100 that lost a file of 30 holds 70, and just 70 is
    // taken from its ancestors now.
    std::vector<int32_t> stack{i};
    while (!stack.empty()) {
        const int32_t n = stack.back();
        stack.pop_back();
        nodeData()[n].flags.insert(NodeFlags::removed);
        for (int32_t c : children(n)) stack.push_back(c);
    }

    const bool duplicate = removed.flags.contains(NodeFlags::hardLinkDuplicate);
    for (int32_t a = removed.parent; a >= 0; a = nodeData()[a].parent) {
        ScanNode& ancestor = nodeData()[a];
        // Removing a hard-link duplicate lowers the file counts but no sizes, since the bytes are
        // still held through the other link.
        if (!duplicate) {
            ancestor.logicalSize -= removed.logicalSize;
            ancestor.allocatedSize -= removed.allocatedSize;
            // Values of zero or less are left as they are on either side, and the result stops at
            // 0: 50 less 80 gives 0.
            if (removed.privateSize > 0 && ancestor.privateSize > 0)
                ancestor.privateSize = std::max<int64_t>(0, ancestor.privateSize - removed.privateSize);
        }
        ancestor.fileCount =
            ancestor.fileCount > removed.fileCount ? ancestor.fileCount - removed.fileCount : 0;
    }
}

} // namespace pelx
