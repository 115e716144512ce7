/*
 * Checks the report sections that ReportBuilder makes from scans, duplicates, similar images,
 * cleanup candidates, deletion reports and volume samples. Small factory functions give fixed
 * inputs whose totals and order can be worked out by hand, and two helpers read facts back by
 * their labels. One table-driven test compares the shape of the sections: titles, labels, headers,
 * row counts and whether there is a note. The tests after it compare exact texts, such as sizes,
 * signs, grouping and limitation sentences. The display home and the language are shared by the
 * whole process, so a test that changes one must not leave it changed for the next.
 */
#include <gtest/gtest.h>

#include "Reporting/ReportBuilder.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/PathDisplay.h"
#include "Support/SavedLocalizer.h"
#include "Support/TreeShape.h"

namespace pelx {
namespace {

using test::TreeShape;
using Rows = std::vector<std::vector<std::string>>;

// Gives the first element of each fact in order, so a comparison also catches a fact that is
// missing, added or moved. An empty fact makes at() throw, which fails the test.
std::vector<std::string> labels(const ReportSection& section) {
    std::vector<std::string> out;
    for (const auto& fact : section.facts) out.push_back(fact.at(0));
    return out;
}

/// The value of the fact labelled `label`, or "(none)".
std::string fact(const ReportSection& section, const std::string& label) {
    // The first match wins. Returning a text for a missing label lets a test expect the absence of
    // a fact in the same way as a value.
    for (const auto& f : section.facts)
        if (f.at(0) == label) return f.at(1);
    return "(none)";
}

// A logical size left at -1 ends up equal to the allocated one, as the content size expected in
// OverviewValues shows. The fixed modification time makes the Modified column predictable.
TreeShape file(std::string name, int64_t allocated, int64_t logical = -1, NodeFlags flags = {}) {
    TreeShape shape = TreeShape::file(std::move(name), allocated, flags);
    shape.logical = logical;
    shape.modified = 1'797'416'837;
    return shape;
}

/// A scan of "/home/ana" whose root's two largest children are files, then a folder.
ScanResult scanResult() {
    ScanResult result;
    // Only a.jpg has a content size that differs from its size on disk, 2.5 MB against 3 MB, so a
    // report that mixes up the two columns fails on it.
    result.tree = test::buildTree(
        TreeShape::folder(
            "", {file("movie.mp4", 9'000'000), file("disk.iso", 8'000'000),
                 TreeShape::folder("Photos", {file("a.jpg", 3'000'000, 2'500'000), file("b.jpg", 2'000'000)}),
                 TreeShape::folder("Empty", {}), file("notes.txt", 4'000)}),
        "/home/ana");
    // These counts are set by hand and must be kept in step with the tree above: five files, and
    // three folders with the root included.
    result.files = 5;
    result.directories = 3;
    // The second decimal shows the rounding: the report gives 12.3 s.
    result.duration = 12.34;
    return result;
}

VolumeInfo dataVolume() {
    VolumeInfo volume;
    volume.path = "/";
    volume.name = "Data";
    // Stored in lower case, while the report shows the format in capitals, as in "Data (APFS)".
    volume.format = "apfs";
    volume.total = 500'000'000'000;
    volume.available = 120'000'000'000;
    return volume;
}

DuplicateFile copy(std::string path, bool hardLinked = false, bool mayShare = false) {
    DuplicateFile file;
    file.path = std::move(path);
    // Both flags may be set on one copy. The report then names only the hard link, as the row of
    // /d/2 shows.
    if (hardLinked) file.hardLinkPaths = {file.path + "-link"};
    file.mayShareBlocks = mayShare;
    return file;
}

DuplicateResult duplicateResult() {
    DuplicateResult result;
    // A full digest has 64 characters, of which the rows show the first 12.
    const std::string digest(64, 'a');
    result.groups = {{digest, 1'000'000, {copy("/d/1"), copy("/d/2", true, true), copy("/d/3", false, true)}},
                     {std::string(64, 'b'), 500, {copy("/e/1"), copy("/e/2")}}};
    result.candidates = 1234;
    result.bytesHashed = 3'000'500;
    result.unreadable = {"/x"};
    return result;
}

SimilarImage image(std::string path) {
    SimilarImage out;
    out.path = std::move(path);
    // The rows join the two sides with a multiplication sign, 4032 by 3024.
    out.pixelWidth = 4032;
    out.pixelHeight = 3024;
    out.logicalSize = 2'000'000;
    return out;
}

SimilarResult similarResult() {
    SimilarResult result;
    // Two and three images make five rows, each numbered by its group. The confidence is cut, not
    // rounded: 0.876 shows as 87 %.
    result.groups = {{"/p/a", {image("/p/a"), image("/p/b")}, 1.0},
                     {"/q/a", {image("/q/a"), image("/q/b"), image("/q/c")}, 0.876}};
    result.imagesExamined = 40;
    result.unreadable = 2;
    return result;
}

CleanupItem item(std::string path, int64_t allocated, bool folder = false) {
    CleanupItem out;
    out.path = std::move(path);
    out.risk = Risk::low;
    out.reason = "Cache";
    out.measurement.allocated = allocated;
    // Half the allocated size, in whole bytes, so content size and size on disk differ; 5 bytes
    // give 2.
    out.measurement.logical = allocated / 2;
    // The folder flag matters for nested items: /c/a/b is left out of a list only because /c/a is
    // marked as a folder that holds it.
    out.measurement.isDirectory = folder;
    return out;
}

DeletionRecord record(std::string path, DeletionStatus status, int64_t allocated) {
    DeletionRecord out;
    out.path = std::move(path);
    out.status = status;
    out.allocatedSize = allocated;
    out.detail = "done";
    return out;
}

DeletionReport movedReport() {
    DeletionReport report;
    report.started = Date(std::chrono::seconds(1'797'416'837));
    report.finished = report.started + std::chrono::seconds(3);
    // Three records of 400 MB add up to the 1.2 GB that the cleanup test expects.
    report.records = {record("/c/1", DeletionStatus::movedToTrash, 400'000'000),
                      record("/c/2", DeletionStatus::movedToTrash, 400'000'000),
                      record("/c/3", DeletionStatus::movedToTrash, 400'000'000)};
    report.freeBefore = 1'000;
    report.freeAfter = 2'000;
    return report;
}

/// `count` daily samples of a 1,000,000-byte volume, the first at `start`, used space changing by
/// `perDay` bytes a day.
std::vector<VolumeSample> samples(size_t count, int64_t perDay,
                                  Date start = Date(std::chrono::hours(24 * 20000))) {
    std::vector<VolumeSample> out;
    // Free space falls by what used space gains: at 1,000 a day it goes from 500,000 to 51,000
    // over 450 samples, so it stays above zero. The index is made signed before the
    // multiplication, as a negative daily change times an unsigned index would turn into a huge
    // positive number.
    for (size_t i = 0; i < count; ++i)
        out.push_back(
            {start + std::chrono::hours(24 * i), "uuid", "Data", 1'000'000, 500'000 - perDay * int64_t(i)});
    return out;
}

TEST(ReportBuilderTest, EveryKindGivesItsSectionsFactsTablesAndNotes) {
    // Rows are compared only by their number and a note only by its presence; their texts are left
    // to the tests below.
    struct Expected {
        std::string title;
        std::vector<std::string> facts;
        std::vector<std::string> headers;
        size_t rows;
        bool note;
    };
    struct Case {
        const char* kind;
        std::vector<ReportSection> sections;
        std::vector<Expected> expected;
    };
    const ScanResult scan = scanResult();
    // The row counts follow from the limits. With a limit of 3, the overview looks at the root's
    // first three children, of which only Photos is a folder; with 2 it meets none. One duplicate
    // group gives three rows, one for each of its files. Of the three candidates, /c/a/b lies
    // inside /c/a and gets no row. Without samples there is neither a first date nor a rate to
    // tell, so those two facts are left out.
    const Case cases[] = {
        {"overview with a volume",
         ReportBuilder::overview(scan, dataVolume(), 3, {}),
         {{"Storage overview",
           {"Files", "Folders", "Content size", "Size on disk", "Scan duration", "Volume", "Volume capacity",
            "Volume free space"},
           {},
           0,
           false},
          {"By type", {}, {"Type", "Files", "Size on disk"}, 4, false},
          {"Largest folders", {}, {"Folder", "Size on disk", "Files"}, 1, false},
          {"Largest files", {}, {"File", "Size on disk", "Content size", "Modified"}, 3, false}}},
        {"overview without a volume",
         ReportBuilder::overview(scan, std::nullopt, 2, {}),
         {{"Storage overview",
           {"Files", "Folders", "Content size", "Size on disk", "Scan duration"},
           {},
           0,
           false},
          {"By type", {}, {"Type", "Files", "Size on disk"}, 4, false},
          {"Largest folders", {}, {"Folder", "Size on disk", "Files"}, 0, false},
          {"Largest files", {}, {"File", "Size on disk", "Content size", "Modified"}, 2, false}}},
        {"largest files",
         {ReportBuilder::largestFiles(*scan.tree, {{1, 0}})},
         {{"Largest files", {}, {"File", "Size on disk", "Content size", "Modified"}, 1, false}}},
        {"duplicates",
         ReportBuilder::duplicates(duplicateResult(), 1),
         {{"Duplicate analysis",
           {"Groups", "Files compared", "Content in extra copies", "Data hashed", "Unreadable files"},
           {},
           0,
           true},
          {"Duplicate groups", {}, {"Digest", "Size", "Path", "Storage"}, 3, false}}},
        {"similar images",
         ReportBuilder::similar(similarResult()),
         {{"Similar images",
           {"Images examined", "Groups", "Unreadable images"},
           {"Group", "Confidence", "Pixels", "Size", "Path"},
           5,
           true}}},
        {"candidates",
         ReportBuilder::candidates("Caches & Logs",
                                   {item("/c/a", 10, true), item("/c/a/b", 5), item("/c/z", 20)}),
         {{"Caches & Logs",
           {"Items", "Content size", "Size on disk", "Estimated recoverable"},
           {"Path", "Owner", "Risk", "Size on disk", "Reason"},
           2,
           false}}},
        {"cleanup results",
         ReportBuilder::cleanupResults(movedReport()),
         {{"Cleanup results",
           {"Started", "Finished", "Moved to Trash", "Free space before", "Free space after"},
           {"Path", "Outcome", "Size on disk", "Detail"},
           3,
           true}}},
        {"trends",
         ReportBuilder::trends(samples(5, 1000), dataVolume()),
         {{"Storage trends",
           {"Volume", "Samples", "Monitoring since", "Change in used space per day"},
           {"Date", "Used", "Free"},
           5,
           true}}},
        {"trends without samples",
         ReportBuilder::trends({}, dataVolume()),
         {{"Storage trends", {"Volume", "Samples"}, {"Date", "Used", "Free"}, 0, true}}},
    };
    for (const Case& c : cases) {
        // Stops the test on a wrong number of sections, since the loop uses one index for both
        // lists.
        ASSERT_EQ(c.sections.size(), c.expected.size()) << c.kind;
        for (size_t i = 0; i < c.sections.size(); ++i) {
            const ReportSection& section = c.sections[i];
            const Expected& e = c.expected[i];
            EXPECT_EQ(section.title, e.title) << c.kind;
            EXPECT_EQ(labels(section), e.facts) << c.kind << ": " << e.title;
            EXPECT_EQ(section.headers, e.headers) << c.kind << ": " << e.title;
            EXPECT_EQ(section.rows.size(), e.rows) << c.kind << ": " << e.title;
            EXPECT_EQ(section.note.has_value(), e.note) << c.kind << ": " << e.title;
        }
    }
}

TEST(ReportBuilderTest, LimitationSentences) {
    // Each issue has the same path, so the counts expected below are of issues and not of distinct
    // paths.
    const auto issue = [](ScanIssue::Kind kind) { return ScanIssue{"/x", kind, 0}; };
    using Kind = ScanIssue::Kind;
    // English keys that name the other platform show their Linux wording.
    const std::string estimate =
        "Recoverable space is an estimate. Some file systems share blocks between files "
        "(clones), and snapshots can keep removed data on disk until they are deleted.";
    const std::string overstated = "This filesystem does not report shared blocks; recoverable space equals "
                                   "allocated size and may be overstated.";
    const std::string noAccess = "Full read access was not granted: folders protected by the system's access "
                                 "controls were not read and are missing from the totals.";
    EXPECT_EQ(ReportBuilder::limitations({}, true, true), std::vector<std::string>{estimate});
    // The sentence on access comes first, and the one on overstated sizes takes the place of the
    // usual estimate instead of joining it.
    EXPECT_EQ(ReportBuilder::limitations({}, false, false), (std::vector<std::string>{noAccess, overstated}));
    // Issues are counted by kind whatever their order: three denied folders make the first
    // sentence. The vanished item and the read error share the second, which is why it says 2.
    EXPECT_EQ(ReportBuilder::limitations({issue(Kind::permissionDenied), issue(Kind::vanished),
                                          issue(Kind::permissionDenied), issue(Kind::ioError),
                                          issue(Kind::permissionDenied)},
                                         true, true),
              (std::vector<std::string>{
                  "3 folders could not be read (permission denied). Their content is not counted.",
                  "2 items changed or disappeared during the scan.", estimate}));
}

TEST(ReportBuilderTest, OverviewValues) {
    // The scan root is the display home, yet paths stay in full.
    const std::string home = PathDisplay::home();
    PathDisplay::setHome("/home/ana");
    const std::vector<ReportSection> sections = ReportBuilder::overview(scanResult(), dataVolume(), 3, {});
    // Put back before anything is checked: a missing row would make at() throw and leave the other
    // home set for later tests.
    PathDisplay::setHome(home);
    EXPECT_EQ(fact(sections[0], "Files"), "5");
    // The sum takes a.jpg by its content size, 2.5 MB and not 3 MB, which gives 21,504,000 bytes.
    EXPECT_EQ(fact(sections[0], "Content size"),
              ByteFormat::string(9'000'000 + 8'000'000 + 2'500'000 + 2'000'000 + 4'000));
    EXPECT_EQ(fact(sections[0], "Scan duration"), "12.3 s");
    EXPECT_EQ(fact(sections[0], "Volume"), "Data (APFS)");
    EXPECT_EQ(fact(sections[0], "Volume free space"), "120 GB");
    EXPECT_EQ(sections[1].rows.at(0), (std::vector<std::string>{"Video", "1", "9 MB"}))
        << "largest category first";
    // Two files come first among the root's children; of the first three only Photos is a folder.
    EXPECT_EQ(sections[2].rows, (Rows{{"/home/ana/Photos", "5 MB", "2"}}));
    EXPECT_EQ(ReportBuilder::overview(scanResult(), std::nullopt, 2, {})[2].rows, Rows{})
        << "files among the first children are not replaced by smaller folders";
    // Sizes come from the node and the path is never shortened to "~".
    EXPECT_EQ(sections[3].rows.at(2),
              (std::vector<std::string>{"/home/ana/Photos/a.jpg", "3 MB", "2.5 MB",
                                        ByteFormat::date(Date(std::chrono::seconds(1'797'416'837)))}));
}

TEST(ReportBuilderTest, DurationFollowsTheLanguage) {
    test::SavedLocalizer saved;
    Localizer::setLocale("fr_CA");
    const std::vector<ReportSection> sections = ReportBuilder::overview(scanResult(), std::nullopt, 1, {});
    // The duration is taken by its position, the fifth fact, because its label is translated too
    // and a search for the English one would find nothing.
    EXPECT_EQ(sections[0].facts.at(4).at(1), "12,3 s");
    EXPECT_NE(sections[0].title, "Storage overview") << "titles are looked up";
}

TEST(ReportBuilderTest, DuplicateAndSimilarRows) {
    const std::vector<ReportSection> dups = ReportBuilder::duplicates(duplicateResult(), 5);
    EXPECT_EQ(fact(dups[0], "Groups"), "2");
    EXPECT_EQ(fact(dups[0], "Files compared"), "1,234");
    // Each copy has a row of its own, with the digest and size of its group repeated. The limit of
    // 5 is above the two groups there are, so both are listed whole.
    EXPECT_EQ(dups[1].rows, (Rows{{"aaaaaaaaaaaa", "1 MB", "/d/1", ""},
                                  {"aaaaaaaaaaaa", "1 MB", "/d/2", "hard-linked"},
                                  {"aaaaaaaaaaaa", "1 MB", "/d/3", "may share blocks"},
                                  {"bbbbbbbbbbbb", "500 bytes", "/e/1", ""},
                                  {"bbbbbbbbbbbb", "500 bytes", "/e/2", ""}}));
    // A limit of zero still gives both sections, the second one without rows.
    EXPECT_TRUE(ReportBuilder::duplicates(duplicateResult(), 0)[1].rows.empty());

    const std::vector<ReportSection> similar = ReportBuilder::similar(similarResult());
    EXPECT_EQ(similar[0].rows.at(0),
              (std::vector<std::string>{"1", "100 %", "4032\u00D73024", "2 MB", "/p/a"}));
    // Row 4 is the last of the five: two rows of the first group come before the three of the
    // second.
    EXPECT_EQ(similar[0].rows.at(4),
              (std::vector<std::string>{"2", "87 %", "4032\u00D73024", "2 MB", "/q/c"}));
}

TEST(ReportBuilderTest, CandidateAndCleanupValues) {
    const std::vector<ReportSection> candidates =
        ReportBuilder::candidates("T", {item("/c/a", 10, true), item("/c/a/b", 5), item("/c/z", 20)});
    EXPECT_EQ(fact(candidates[0], "Items"), "2") << "the item inside a listed folder is counted once";
    // 10 + 20 bytes; the 5 bytes of /c/a/b already belong to its folder and would make 35 if added
    // again.
    EXPECT_EQ(fact(candidates[0], "Size on disk"), "30 bytes");
    // The largest item comes first, although it was given last. The owner is empty because the
    // item sets none.
    EXPECT_EQ(candidates[0].rows.at(0),
              (std::vector<std::string>{"/c/z", "", "Low risk", "20 bytes", "Cache"}));

    DeletionReport report = movedReport();
    EXPECT_EQ(fact(ReportBuilder::cleanupResults(report)[0], "Moved to Trash"), "3 \u00B7 1.2 GB");
    // A copy is filled up, so the report keeps its three records for the checks further down.
    DeletionReport many = report;
    // Adds 1,231 records of no size to the three there are, so the count grows while the total
    // stays at 1.2 GB.
    while (many.count(DeletionStatus::movedToTrash) < 1234)
        many.records.push_back(
            record("/m/" + std::to_string(many.records.size()), DeletionStatus::movedToTrash, 0));
    EXPECT_EQ(fact(ReportBuilder::cleanupResults(many)[0], "Moved to Trash"), "1,234 \u00B7 1.2 GB")
        << "a count takes the language's grouping";
    // Only one of the two free-space values is removed, yet both facts must go, as one alone shows
    // no change.
    report.freeAfter.reset();
    report.mode = DeletionMode::permanent;
    report.records.push_back(record("/c/4", DeletionStatus::failed, 0));
    const ReportSection section = ReportBuilder::cleanupResults(report)[0];
    // The outcome facts follow the status of each record, so "Moved to Trash" stays although the
    // mode is now permanent.
    EXPECT_EQ(labels(section), (std::vector<std::string>{"Started", "Finished", "Moved to Trash", "Failed"}))
        << "no free-space facts when one value is missing";
    // The note, unlike those facts, follows the mode of the whole report.
    EXPECT_EQ(section.note, "Permanently deleted items cannot be recovered without a backup.");
    EXPECT_EQ(section.rows.at(3), (std::vector<std::string>{"/c/4", "Failed", "Zero kB", "done"}));
}

TEST(ReportBuilderTest, TrendsShowTheNewest400SamplesAndASignedRate) {
    const std::vector<VolumeSample> list = samples(450, 1000);
    const ReportSection section = ReportBuilder::trends(list, dataVolume())[0];
    EXPECT_EQ(fact(section, "Samples"), "450");
    EXPECT_EQ(fact(section, "Monitoring since"), ByteFormat::dateTime(list.front().date))
        << "the oldest sample";
    // Used space grows by 1,000 bytes a day, and a rise is given its plus sign.
    EXPECT_EQ(fact(section, "Change in used space per day"), "+1 kB");
    // Of the 450 samples the oldest 50 get no row, but the facts above still count them and date
    // the start from the first.
    ASSERT_EQ(section.rows.size(), 400u);
    EXPECT_EQ(section.rows.front().at(0), ByteFormat::dateTime(list[50].date)) << "rows start at sample 51";
    EXPECT_EQ(section.rows.back(), (std::vector<std::string>{ByteFormat::dateTime(list[449].date),
                                                             ByteFormat::string(list[449].used()),
                                                             ByteFormat::string(list[449].available)}));

    // A change of -2,500 bytes a day is rounded to whole kilobytes, away from zero, and so reads
    // as 3 kB.
    EXPECT_EQ(
        fact(ReportBuilder::trends(samples(5, -2'500), dataVolume())[0], "Change in used space per day"),
        "\u22123 kB")
        << "a shrinking volume gets the minus sign, not a hyphen";
    // Two samples leave the fact out altogether, while five, as in the check above, are enough for
    // a rate.
    EXPECT_EQ(fact(ReportBuilder::trends(samples(2, 1000), dataVolume())[0], "Change in used space per day"),
              "(none)")
        << "too few samples for a rate";
}

} // namespace
} // namespace pelx
