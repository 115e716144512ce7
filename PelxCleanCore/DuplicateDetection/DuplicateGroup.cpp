/*
 * Works out what a group's copies waste, whether they may share blocks and what removing some
 * would free, from sizes and flags already stored with the files, without touching the disk.
 */
#include "DuplicateDetection/DuplicateGroup.h"

#include <algorithm>
#include <unordered_set>

namespace pelx {

int64_t DuplicateGroup::redundantLogical() const {
    // The file count is unsigned, so subtracting 1 from 0 would wrap.
    if (files.empty()) return 0;
    return logicalSize * static_cast<int64_t>(files.size() - 1);
}

bool DuplicateGroup::sharesStorage() const {
    std::unordered_set<uint64_t> seenClones;
    for (const DuplicateFile& file : files)
        if (file.cloneID != 0 && !seenClones.insert(file.cloneID).second) return true;
    return std::ranges::any_of(files, [](const DuplicateFile& file) { return file.mayShareBlocks; });
}

RecoverableEstimate DuplicateGroup::recoverable(const std::set<std::string>& paths) const {
    int64_t minimum = 0;
    int64_t maximum = 0;
    for (const DuplicateFile& file : files) {
        if (!paths.contains(file.path) || !file.hardLinkPaths.empty()) continue;
        maximum += file.allocatedSize;
        const bool privateKnown = file.privateSize >= 0 && file.privateSize <= file.allocatedSize;
        // With 8,192 bytes allocated, a private size of 4,096 adds 4,096 to the minimum, while -1
        // adds all 8,192.
        const int64_t privatePart = privateKnown ? file.privateSize : file.allocatedSize;
        minimum = std::min(minimum + privatePart, maximum);
    }
    return {minimum, maximum};
}

bool DuplicateGroup::precedes(const DuplicateGroup& a, const DuplicateGroup& b) {
    const int64_t redundantA = a.redundantLogical();
    const int64_t redundantB = b.redundantLogical();
    // The finder collects groups from an unordered map, so the digest gives ties a repeatable
    // order.
    if (redundantA != redundantB) return redundantA > redundantB;
    return a.digest < b.digest;
}

} // namespace pelx
