// The report builders over a scan (part of ReportBuilder).
#include <array>
#include <charconv>

#include "Reporting/ReportBuilder.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/TreeQuery.h"

namespace pelx::ReportBuilder {

namespace {

// Changes only the letters a to z, so "apfs" becomes "APFS". The bytes of other UTF-8 characters
// lie outside that range and pass through whole, and the result does not depend on the locale.
std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// The counts come from the scan's own tally and the sizes from the root node. The section has five
// facts, or eight with a volume, and no table.
ReportSection summary(const ScanResult& result, const std::optional<VolumeInfo>& volume) {
    const ScanNode root = (*result.tree)[ScanTree::root];
    std::vector<ReportSection::Fact> facts = {
        {L("Files"), ByteFormat::count(result.files)},
        {L("Folders"), ByteFormat::count(result.directories)},
        {L("Content size"), ByteFormat::string(root.logicalSize)},
        {L("Size on disk"), ByteFormat::string(root.allocatedSize)},
        {L("Scan duration"), ByteFormat::seconds(result.duration)},
    };
    if (volume) {
        facts.push_back({L("Volume"), volume->name + " (" + upperAscii(volume->format) + ")"});
        facts.push_back({L("Volume capacity"), ByteFormat::string(volume->total)});
        facts.push_back({L("Volume free space"), ByteFormat::string(volume->available)});
    }
    return ReportSection(L("Storage overview"), facts, {}, {}, std::nullopt);
}

// One row per category total, in the order the query returns them; nothing is sorted or cut here.
ReportSection byType(const ScanTree& tree) {
    std::vector<std::vector<std::string>> rows;
    for (const CategoryTotal& total : TreeQuery::categories(tree, ScanTree::root))
        rows.push_back(
            {title(total.category), ByteFormat::count(total.files), ByteFormat::string(total.allocated)});
    return ReportSection(L("By type"), {}, {L("Type"), L("Files"), L("Size on disk")}, std::move(rows),
                         std::nullopt);
}

ReportSection largestFolders(const ScanTree& tree, int top) {
    std::vector<std::vector<std::string>> rows;
    const std::vector<int32_t> children = tree.sortedChildren(ScanTree::root, SizeKind::allocated);
    // The cut is made on all children, before files are skipped. With a `top` of 3 and children
    // file, folder, folder, folder by size, the table shows two folders. A negative `top` counts
    // as 0, since the cast alone would make it huge.
    const size_t taken = std::min(children.size(), size_t(std::max(top, 0)));
    for (size_t i = 0; i < taken; ++i) {
        const ScanNode node = tree[children[i]];
        if (!node.flags.contains(NodeFlags::directory)) continue;
        rows.push_back({tree.path(children[i]), ByteFormat::string(node.allocatedSize),
                        ByteFormat::count(node.fileCount)});
    }
    return ReportSection(L("Largest folders"), {}, {L("Folder"), L("Size on disk"), L("Files")},
                         std::move(rows), std::nullopt);
}

} // namespace

// Each sentence has its own condition, and the last is added regardless, so the list is never
// empty and a PDF given it has a limitations heading.
std::vector<std::string> limitations(const std::vector<ScanIssue>& issues, bool fullDiskAccess,
                                     bool sharingMeasured) {
    std::vector<std::string> sentences;
    if (!fullDiskAccess)
        sentences.push_back(
            L("Full Disk Access was not granted: folders protected by macOS privacy controls were "
              "not read and are missing from the totals."));
    // One pass counts the refusals, and all remaining issues are found by subtraction: of 10
    // issues with 4 refused, 6 are reported as changed. A new issue kind would therefore fall
    // under the second sentence unless it is counted apart.
    const auto refused = std::count_if(issues.begin(), issues.end(), [](const ScanIssue& issue) {
        return issue.kind == ScanIssue::Kind::permissionDenied;
    });
    // The size is made signed first, to match the signed count it is reduced by.
    const auto others = std::ptrdiff_t(issues.size()) - refused;
    if (refused > 0)
        sentences.push_back(
            L("%d folders could not be read (permission denied). Their content is not counted.",
              int64_t(refused)));
    if (others > 0)
        sentences.push_back(L("%d items changed or disappeared during the scan.", int64_t(others)));
    sentences.push_back(
        sharingMeasured
            ? L("Recoverable space is an estimate. APFS can share blocks between files (clones) and "
                "local snapshots can keep removed data on disk until they expire.")
            : L("This filesystem does not report shared blocks; recoverable space equals allocated "
                "size and may be overstated."));
    return sentences;
}

// Only the largest files respect `places`. The summary, the types and the folders cover the whole
// tree, so a folder can rank high here while its files are absent from the last table.
std::vector<ReportSection> overview(const ScanResult& result, const std::optional<VolumeInfo>& volume,
                                    int top, const LeftOutPlaces& places) {
    const ScanTree& tree = *result.tree;
    // Only the places are set; the filter's other fields keep their defaults.
    FileFilter filter;
    filter.places = places;
    return {summary(result, volume), byType(tree), largestFolders(tree, top),
            largestFiles(tree, TreeQuery::largestFiles(tree, filter, top))};
}

// Turns every hit into a row, in the order given; any limit has to be applied by the caller. The
// hits hold node indices, so they must come from this same `tree`, or the rows would name other
// files.
ReportSection largestFiles(const ScanTree& tree, const std::vector<FileHit>& hits) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(hits.size());
    for (const FileHit& hit : hits) {
        // The modification time is a plain number of seconds, so it is wrapped in that unit before
        // it becomes a date; only the day is shown.
        const ScanNode node = tree[hit.node];
        rows.push_back({tree.path(hit.node), ByteFormat::string(node.allocatedSize),
                        ByteFormat::string(node.logicalSize),
                        ByteFormat::date(Date(std::chrono::seconds(node.modified)))});
    }
    return ReportSection(L("Largest files"), {},
                         {L("File"), L("Size on disk"), L("Content size"), L("Modified")}, std::move(rows),
                         std::nullopt);
}

} // namespace pelx::ReportBuilder
