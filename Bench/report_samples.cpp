// Writes one sample of every report kind, in all four formats, into a folder (default
// ./report-samples), so a person can look at the layout: overview, largest, duplicates, similar,
// caches, developer, uninstall, cleanup and trends, each as .pdf, .csv, .json and .md.
// The data is made up here: a small generated scan tree and hand-made analysis results.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Reporting/Report.h"
#include "Reporting/ReportBuilder.h"
#include "StorageAccounting/TreeQuery.h"
#include "Support/TreeShape.h"

namespace {

using namespace pelx;
using test::TreeShape;

// Fills result structs with made-up data in memory, has ReportBuilder turn them into sections,
// wraps those in a Report and lets write() render each one in every format. main works through the
// kinds one after another. The overview and largest-files reports share one scan, and one list of
// limitations serves the first six kinds. The output folder has to exist before the first write.
constexpr const char* version = "0.1.0 (1)";

/// A file modified `days` days ago.
TreeShape file(std::string name, int64_t allocated, int days) {
    TreeShape shape = TreeShape::file(std::move(name), allocated);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Whole seconds since the Unix epoch, less 86,400 for each day of age.
    shape.modified = std::chrono::duration_cast<std::chrono::seconds>(now).count() - days * 86'400;
    return shape;
}

ScanResult sampleScan() {
    std::vector<TreeShape> projects, photos;
    // Sizes climb from 3,000,000 to 7,350,000 bytes and ages from 0 to 29 days, so sorting by size
    // and by age gives different orders.
    for (int i = 0; i < 30; ++i)
        projects.push_back(file("build-output-" + std::to_string(i) + ".o", 3'000'000 + i * 150'000, i));
    for (int i = 0; i < 60; ++i)
        photos.push_back(file("IMG_" + std::to_string(4000 + i) + ".jpg", 2'500'000 + i * 40'000, 200 + i));
    ScanResult result;
    result.tree = test::buildTree(
        TreeShape::folder(
            "", {TreeShape::folder("Projects", std::move(projects)),
                 TreeShape::folder("Pictures", {TreeShape::folder("Été à Québec", std::move(photos))}),
                 file("ubuntu-24.04-desktop-amd64.iso", 6'100'000'000, 90),
                 file("Notes <draft> & ideas.txt", 12'000, 2)}),
        "/home/zoë");
    // Kept in step with the tree by hand: 30 object files, 60 photos and 2 loose files make 92;
    // the root, Projects, Pictures and the photo folder make 4. Change these when the tree
    // changes.
    result.files = 92;
    result.directories = 4;
    result.started = std::chrono::system_clock::now() - std::chrono::seconds(10);
    result.duration = 1.84;
    result.sharingMeasured = true;
    // main passes this issue on to ReportBuilder::limitations.
    result.issues = {{"/home/zoë/.cache/private", ScanIssue::Kind::permissionDenied, 13}};
    return result;
}

DuplicateResult sampleDuplicates() {
    DuplicateResult result;
    for (int g = 0; g < 12; ++g) {
        // One hex digit repeated 64 times gives each group its own key, so the group count must
        // stay at 16 or below. Sizes fall from 4,000,000 to 2,900,000.
        DuplicateGroup group{std::string(64, "0123456789abcdef"[g]), 4'000'000 - g * 100'000, {}};
        for (int c = 0; c < 3; ++c) {
            DuplicateFile file;
            file.path =
                "/home/zoë/Downloads/copy-" + std::to_string(c) + "/report-" + std::to_string(g) + ".pdf";
            // Only the last of the three copies carries the flag, so every group mixes both cases.
            file.mayShareBlocks = c == 2;
            group.files.push_back(file);
        }
        result.groups.push_back(group);
    }
    result.candidates = 420;
    result.bytesHashed = 160'000'000;
    return result;
}

SimilarResult sampleSimilar() {
    SimilarResult result;
    for (int g = 0; g < 6; ++g) {
        // The third value steps down from 0.95 for the first group to 0.70 for the sixth.
        SimilarGroup group{"", {}, 0.95 - g * 0.05};
        for (int i = 0; i < 3; ++i) {
            SimilarImage image;
            // Numbers run from 4000 to 4017 without repeats, since each group takes the next
            // three. They match photo names in sampleScan, whose 60 photos also give
            // imagesExamined below.
            image.path = "/home/zoë/Pictures/Été à Québec/IMG_" + std::to_string(4000 + g * 3 + i) + ".jpg";
            image.pixelWidth = 4032;
            image.pixelHeight = 3024;
            image.logicalSize = 2'600'000 + i * 10'000;
            group.images.push_back(image);
        }
        result.groups.push_back(group);
    }
    result.imagesExamined = 60;
    return result;
}

// Makes `count` folder items that share one owner and risk and differ in path and size.
std::vector<CleanupItem> sampleItems(const std::string& folder, const std::string& owner, int count,
                                     Risk risk) {
    std::vector<CleanupItem> items;
    for (int i = 0; i < count; ++i) {
        CleanupItem item;
        item.path = folder + "/entry-" + std::to_string(i);
        item.owner = owner;
        item.risk = risk;
        item.reason = "Recreated by " + owner + " when needed.";
        // Each item is 1,000,000 bytes smaller than the one before, so `count` must not exceed 50
        // if sizes are to stay positive; the largest call, 25, ends at 26,000,000.
        item.measurement.allocated = 50'000'000 - i * 1'000'000;
        item.measurement.logical = item.measurement.allocated - 4096;
        item.measurement.isDirectory = true;
        items.push_back(item);
    }
    return items;
}

DeletionReport sampleCleanup() {
    DeletionReport report;
    report.started = std::chrono::system_clock::now() - std::chrono::minutes(3);
    report.finished = report.started + std::chrono::seconds(4);
    for (int i = 0; i < 40; ++i) {
        DeletionRecord record;
        record.path = "/home/zoë/.cache/app-" + std::to_string(i);
        // Items 9, 19, 29 and 39 are skipped and the other 36 moved to the trash; only the skipped
        // ones get a detail text.
        record.status = i % 10 == 9 ? DeletionStatus::skipped : DeletionStatus::movedToTrash;
        record.detail = record.status == DeletionStatus::skipped ? "Cancelled before this item." : "";
        record.allocatedSize = 20'000'000 + i * 100'000;
        report.records.push_back(record);
    }
    // The gain of 900,000,000 bytes is set by hand, not summed from the records.
    report.freeBefore = 120'000'000'000;
    report.freeAfter = 120'900'000'000;
    return report;
}

// Binary mode keeps the rendered bytes unchanged, which the PDF needs. The stream is a temporary,
// so each file is flushed and closed before the next format starts.
void write(const std::filesystem::path& folder, const std::string& kind, const Report& report) {
    for (const ReportFormat format : allReportFormats)
        std::ofstream(folder / (kind + "." + std::string(fileExtension(format))), std::ios::binary)
            << report.render(format);
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "report-samples";
    // An ofstream does not create missing folders, so this comes before any write. A folder that
    // already exists is fine.
    std::filesystem::create_directories(folder);
    const auto now = std::chrono::system_clock::now();
    const ScanResult scan = sampleScan();
    // A reference into `scan`, which therefore has to outlive every use of the tree.
    const ScanTree& tree = *scan.tree;
    const std::string root = tree.rootPath();
    const std::vector<std::string> limits =
        ReportBuilder::limitations(scan.issues, false, scan.sharingMeasured);
    VolumeInfo volume;
    volume.path = "/";
    volume.name = "root";
    volume.format = "ext4";
    volume.total = 500'000'000'000;
    volume.available = 121'000'000'000;

    // Dated at the end of the scan: its start plus 1,840 ms, the same 1.84 s that sampleScan
    // stores as the duration.
    write(folder, "overview",
          Report("Storage overview", root, limits, ReportBuilder::overview(scan, volume, 25, {}),
                 scan.started + std::chrono::milliseconds(1840), version));
    // The limit of 200 is above the 92 files in the tree, so it cuts none off.
    write(folder, "largest",
          Report("Largest files", root, limits,
                 {ReportBuilder::largestFiles(tree, TreeQuery::largestFiles(tree, FileFilter{}, 200))}, now,
                 version));
    write(folder, "duplicates",
          Report("Duplicate analysis", root, limits, ReportBuilder::duplicates(sampleDuplicates(), 200), now,
                 version));
    write(folder, "similar",
          Report("Similar images", root, limits, ReportBuilder::similar(sampleSimilar()), now, version));
    write(folder, "caches",
          Report("Cache analysis", "~/Library", limits,
                 ReportBuilder::candidates("Caches & Logs",
                                           sampleItems("/home/zoë/.cache", "Firefox", 25, Risk::low)),
                 now, version));
    std::vector<CleanupItem> developer = sampleItems("/home/zoë/.cargo/registry", "Cargo", 8, Risk::low);
    // Appends 4 review items to the 8 low-risk ones, so one report shows both risks. The loop
    // keeps the temporary vector alive until it ends.
    for (CleanupItem& item : sampleItems("/home/zoë/Projects/app/target", "Cargo", 4, Risk::review))
        developer.push_back(item);
    write(folder, "developer",
          Report("Developer data", "~", limits, ReportBuilder::candidates("Developer data", developer), now,
                 version));
    write(folder, "uninstall",
          Report("Application uninstall \u2014 Inkscape",
                 "/usr/share/applications/org.inkscape.Inkscape.desktop",
                 {"Associations are inferred from identifiers and names; see the certainty of each item."},
                 ReportBuilder::candidates(
                     "Inkscape", sampleItems("/home/zoë/.config/inkscape", "Inkscape", 3, Risk::review)),
                 now, version));
    const DeletionReport cleanup = sampleCleanup();
    // Dated when the cleanup finished, not now, with the subtitle counted from the records: "40
    // items".
    write(folder, "cleanup",
          Report("Cleanup results", std::to_string(cleanup.records.size()) + " items", {},
                 ReportBuilder::cleanupResults(cleanup), cleanup.finished, version));
    std::vector<VolumeSample> samples;
    // One sample a day, oldest first, from 120 days ago to yesterday. Free space falls from
    // 139,000,000,000 to 121,150,000,000 bytes, just above the volume's current figure, with a
    // weekly ripple of up to 240,000,000. `day` is 64-bit because 120 * 150,000,000 does not fit
    // in a 32-bit int.
    for (int64_t day = 0; day < 120; ++day)
        samples.push_back({now - std::chrono::hours(24 * (120 - day)), "root", volume.name, volume.total,
                           volume.available + (120 - day) * 150'000'000 + (day % 7) * 40'000'000});
    write(folder, "trends",
          Report("Storage trends", volume.name, {}, ReportBuilder::trends(samples, volume), now, version));
    std::printf("wrote the report samples to %s\n", folder.c_str());
    return 0;
}
