#include "Features/StorageMap/SideListContent.h"

#include "StorageAccounting/TreeQuery.h"

namespace pelx {

SideListContent SideListContent::of(const ScanTree& tree, int32_t focus, const QString& query,
                                    SizeKind sizeKind, bool showPackageContents) {
    SideListContent content;
    content.searching = !query.isEmpty();
    if (content.searching) {
        FileFilter filter;
        filter.nameContains = query.toStdString();
        filter.under = focus;
        filter.sizeKind = sizeKind;
        filter.includePackageContents = showPackageContents;
        for (const FileHit& hit : TreeQuery::largestFiles(tree, filter, searchLimit))
            content.nodes.push_back(hit.node);
    } else {
        content.nodes = tree.sortedChildren(focus, sizeKind);
    }
    content.total = content.nodes.size();
    if (content.nodes.size() > rowLimit) content.nodes.resize(rowLimit);
    return content;
}

} // namespace pelx
