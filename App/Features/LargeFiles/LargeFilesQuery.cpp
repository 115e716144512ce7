/*
 * Turns the filter values into one query over the scan tree and decides when a row is worth a
 * second size. The size threshold serves both modes; the other filters are built only for files.
 */
#include "Features/LargeFiles/LargeFilesQuery.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/TreeQuery.h"

namespace pelx {

const std::array<LargeFilesQuery::Age, 6> LargeFilesQuery::ages{{
    {0, textKey("Any age")},
    {30, textKey("Not modified for 30 days")},
    {180, textKey("Not modified for 6 months")},
    {365, textKey("Not modified for 1 year")},
    {730, textKey("Not modified for 2 years")},
    {-7, textKey("Modified in the last 7 days")},
}};

// Examples: 1.0 gives 10,000,000 bytes and 2.5 gives 316,227,766. An exponent of 0 would give
// 1,000,000, but it means no minimum and returns 0.
int64_t LargeFilesQuery::minimumBytes(double minimumMB) {
    if (minimumMB <= 0) return 0;
    return static_cast<int64_t>(std::pow(10.0, minimumMB) * 1'000'000);
}

std::vector<FileHit> LargeFilesQuery::hits(const ScanTree& tree, Date now,
                                           const LeftOutPlaces& places) const {
    const int64_t threshold = minimumBytes(minimumMB);
    // Returns before the filter is built, so age, category, name and the package option have no
    // effect on folders.
    if (mode == Mode::folders)
        return TreeQuery::largestFolders(tree, ScanTree::root, threshold, folderLimit, places);
    FileFilter filter;
    filter.minimumSize = threshold;
    // The sign only picks the direction, so the length is taken without it: 30 sets a latest date
    // 2,592,000 seconds ago, -7 an earliest date 604,800 seconds ago, and 0 neither.
    const auto days = std::chrono::seconds(int64_t{86'400} * std::abs(age));
    if (age > 0) filter.modifiedBefore = now - days;
    if (age < 0) filter.modifiedAfter = now - days;
    if (category) filter.categories = {*category};
    filter.nameContains = name;
    filter.includePackageContents = includePackages;
    filter.places = places;
    return TreeQuery::largestFiles(tree, filter, fileLimit);
}

// The two rules meet at 10,000,000, where a tenth is also 1,000,000. Sizes of 9,000,000 and
// 10,500,000 differ enough; 100,000,000 on disk and 105,000,000 do not.
bool LargeFilesQuery::showsContentSize(int64_t allocated, int64_t logical) {
    const int64_t difference = std::abs(logical - allocated);
    if (allocated < 10'000'000) return difference > 1'000'000;
    return difference > allocated / 10;
}

} // namespace pelx
