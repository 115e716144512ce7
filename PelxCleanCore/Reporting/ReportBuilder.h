#pragma once

#include <string>
#include <vector>

#include "CleanupPlanner/CleanupItem.h"
#include "DuplicateDetection/DuplicateResult.h"
#include "FileScanner/ScanIssue.h"
#include "FileScanner/ScanResult.h"
#include "ImageSimilarity/SimilarResult.h"
#include "Persistence/VolumeSample.h"
#include "Reporting/ReportSection.h"
#include "SafeDeletion/DeletionReport.h"
#include "StorageAccounting/FileHit.h"
#include "StorageAccounting/LeftOutPlaces.h"
#include "StorageAccounting/VolumeInfo.h"

/// Turns the results the application holds into report sections and limitation sentences.
/// Every label, title, note and sentence is looked up with `L`; sizes are `ByteFormat::string`,
/// counts `ByteFormat::count` unless said otherwise, dates `ByteFormat::date` or `dateTime`.
/// Paths are written in full as the results hold them (bytes; the writers repair them), never
/// shortened to "~". Rows keep the input's order unless said otherwise. Pure apart from the
/// localiser; never fails; callable from any thread (the scan tree is only read).
namespace pelx::ReportBuilder {

/// The sentences that qualify a scan's numbers, in order: Full Disk Access missing (when not
/// granted), folders refused (permission-denied issues, when any), items that changed (every
/// other issue, when any), then always one on shared blocks, by `sharingMeasured`.
[[nodiscard]] std::vector<std::string> limitations(const std::vector<ScanIssue>& issues, bool fullDiskAccess,
                                                   bool sharingMeasured);

/// Four sections: "Storage overview" (facts; three more with a volume), "By type" (categories
/// of the whole tree), "Largest folders" (the folders among the root's first `top` children by
/// size on disk: files there take no row and are not replaced) and `largestFiles` of the tree's
/// largest `top` files outside `places` (as Large Files leaves them out). `result.tree` must be
/// set, as every scan sets it.
[[nodiscard]] std::vector<ReportSection> overview(const ScanResult& result,
                                                  const std::optional<VolumeInfo>& volume, int top,
                                                  const LeftOutPlaces& places);

/// The section "Largest files": one row per hit with the node's path, size on disk, content
/// size and modification date, the sizes read from the node.
[[nodiscard]] ReportSection largestFiles(const ScanTree& tree, const std::vector<FileHit>& hits);

/// "Duplicate analysis" (facts and a note) and "Duplicate groups" (a row per file of the first
/// `top` groups: digest prefix, size of one copy, path, storage remark).
[[nodiscard]] std::vector<ReportSection> duplicates(const DuplicateResult& result, int top);

/// "Similar images": facts, a row per image numbered by group, and a note.
[[nodiscard]] std::vector<ReportSection> similar(const SimilarResult& result);

/// One section titled `title` over `items` normalised as a `CleanupPlan` (duplicates and items
/// inside a listed folder dropped, largest first).
[[nodiscard]] std::vector<ReportSection> candidates(const std::string& title,
                                                    const std::vector<CleanupItem>& items);

/// "Cleanup results": times, one fact per outcome that occurred, the free space when both
/// values are known, a row per record and a note by the run's mode.
[[nodiscard]] std::vector<ReportSection> cleanupResults(const DeletionReport& report);

/// "Storage trends" of `volume` from its `samples`, oldest first as the history returns them:
/// the first sample's date, the growth rate of `Trend::bytesPerDay` when it gives one (signed
/// "+" or U+2212, whole bytes), and a row per sample for the newest 400.
[[nodiscard]] std::vector<ReportSection> trends(const std::vector<VolumeSample>& samples,
                                                const VolumeInfo& volume);

} // namespace pelx::ReportBuilder
