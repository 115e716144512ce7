/*
 * Picks the nodes for the side list in one of two ways: an empty query takes the focus's direct
 * children, anything else asks TreeQuery for matching files below the focus. The result holds node
 * indices, so it is meaningful only with the tree it was made from.
 */
#include "Features/StorageMap/SideListContent.h"

#include "StorageAccounting/TreeQuery.h"

#include <algorithm>

namespace pelx {

SideListContent SideListContent::of(const ScanTree& tree, int32_t focus, const QString& query,
                                    SizeKind sizeKind, bool showPackageContents,
                                    const LeftOutPlaces& places) {
    SideListContent content;
    content.searching = !query.isEmpty();
    if (content.searching) {
        FileFilter filter;
        filter.nameContains = query.toStdString();
        filter.under = focus;
        filter.sizeKind = sizeKind;
        filter.includePackageContents = showPackageContents;
        filter.places = places;
        for (const FileHit& hit : TreeQuery::largestFiles(tree, filter, searchLimit))
            content.nodes.push_back(hit.node);
        content.total = content.nodes.size();
        return content;
    }
    // The largest children, in the order a stable sort by size gives, without sorting them all:
    // a folder may hold a million files.
    for (const int32_t child : tree.children(focus))
        if (!tree[child].flags.contains(NodeFlags::removed)) content.nodes.push_back(child);
    // Taken before the cut below: 1000 children give a total of 1000 but 600 listed nodes.
    content.total = content.nodes.size();
    // Equal sizes fall back to the lower index, which keeps the order the same from one rebuild to
    // the next.
    const auto before = [&](int32_t a, int32_t b) {
        const int64_t sa = tree.size(a, sizeKind);
        const int64_t sb = tree.size(b, sizeKind);
        return sa != sb ? sa > sb : a < b;
    };
    // The smaller count keeps the iterator within the vector when there are fewer children than
    // rowLimit.
    const auto shown =
        content.nodes.begin() + static_cast<std::ptrdiff_t>(std::min(rowLimit, content.nodes.size()));
    std::partial_sort(content.nodes.begin(), shown, content.nodes.end(), before);
    content.nodes.erase(shown, content.nodes.end());
    return content;
}

} // namespace pelx
