/*
 * Checks, with hand-built findings, which recommendations the engine gives, in what order and with
 * which wording and paths. Small builders make volumes, items, downloads and duplicate groups, and
 * one builder per rule wraps them in a Findings with a fixed clock. The parameterized test passes
 * such findings to RecommendationEngine::evaluate and compares the ids around each threshold. The
 * fixture tests after it set an English locale, since they compare whole sentences, and also cover
 * path caps and sorting. A last test takes destination names to text and back.
 */
#include "Intelligence/RecommendationEngine.h"

#include <gtest/gtest.h>

#include "Persistence/UnixTime.h"
#include "StorageAccounting/ByteFormat.h"
#include "Support/SavedLocalizer.h"

namespace pelx {
namespace {

using Destination = Recommendation::Destination;
constexpr int64_t gb = RecommendationEngine::gb;
constexpr double now = 1'800'000'000;
constexpr double day = 86'400;

// Dereferences the optional result unchecked, so only seconds that convert to a Date may be
// passed.
Date at(double seconds) { return *UnixTime::date(seconds); }

// Ages count from the fixed `now`, not the real clock. The lists keep their defaults, so a rule
// fires only on what a test adds; unchanged, these findings yield nothing (row NothingFound).
Findings empty() {
    Findings findings;
    findings.now = at(now);
    return findings;
}

// The default path gives the UUID "UUID-/", which ends ids such as "low-space-UUID-/" and is also
// the key growth() uses in the history map.
VolumeInfo volume(int64_t total, int64_t available, std::string path = "/") {
    VolumeInfo info;
    info.path = std::move(path);
    info.name = "Disk";
    // Built from info.path because the parameter has already been moved from.
    info.uuid = "UUID-" + info.path;
    info.total = total;
    info.available = available;
    return info;
}

// Both sizes are equal, so an expected amount holds whichever of the two a rule adds up.
Measurement sized(int64_t allocated, std::optional<Date> modified = std::nullopt) {
    Measurement measurement;
    measurement.allocated = allocated;
    measurement.logical = allocated;
    measurement.modified = modified;
    return measurement;
}

CleanupItem item(std::string path, int64_t allocated, Risk risk = Risk::low,
                 std::optional<Date> modified = std::nullopt) {
    CleanupItem cleanup;
    cleanup.path = std::move(path);
    cleanup.risk = risk;
    cleanup.measurement = sized(allocated, modified);
    return cleanup;
}

// The two dates are separate inputs because the installer rule falls back to the modification date
// when the date added is missing; with neither, a download does not count as old.
DownloadEntry download(std::string path, DownloadEntry::Kind kind, int64_t allocated,
                       std::optional<Date> added, std::optional<Date> modified = std::nullopt) {
    DownloadEntry entry;
    entry.path = std::move(path);
    entry.kind = kind;
    entry.measurement = sized(allocated, modified);
    entry.added = added;
    return entry;
}

// One copy has to stay, so the redundant amount is size times (files - 1): four files of 100 MB
// hold 300 MB of extra copies.
DuplicateGroup group(const std::string& name, int64_t size, int files, bool mayShare = false) {
    DuplicateGroup result;
    result.digest = name;
    result.logicalSize = size;
    for (int i = 0; i < files; ++i) {
        DuplicateFile file;
        file.path = "/dup/" + name + "/" + std::to_string(i);
        file.mayShareBlocks = mayShare;
        result.files.push_back(file);
    }
    return result;
}

// Rule inputs, each with the one amount its threshold is about.

Findings lowSpace(int64_t available) {
    Findings findings = empty();
    // A total of 1000 GB puts the ten percent limit at exactly 100 GB: one byte less fires, 100 GB
    // itself does not.
    findings.volumes = {volume(1000 * gb, available)};
    return findings;
}

/// A startup volume whose used space grows by `rate` bytes a day, with `available` bytes free.
Findings growth(double rate, int64_t available) {
    Findings findings = empty();
    // A quarter free: no low-space recommendation alongside.
    findings.volumes = {volume(4 * available, available)};
    std::vector<VolumeSample> samples;
    // Samples run oldest first, one a day, ending now. With a rate of 500 MB and 10 GB available,
    // free space reads 11.5, 11, 10.5 and 10 GB, so used space climbs by the rate and the last
    // sample matches the volume.
    for (int i = 0; i < 4; ++i)
        samples.push_back({at(now - (3 - i) * day), "UUID-/", "Disk", 10'000 * gb,
                           available + static_cast<int64_t>((3 - i) * rate)});
    // The key must equal the mounted volume's UUID, or the history is passed over.
    findings.history["UUID-/"] = samples;
    return findings;
}

Findings duplicates(int64_t redundant) {
    Findings findings = empty();
    findings.duplicates = DuplicateResult{};
    findings.duplicates->groups = {group("a", redundant, 2)};
    return findings;
}

Findings derivedData(int64_t total) {
    Findings findings = empty();
    // The two projects add up to (total - 1) + 1, so at the threshold neither reaches 5 GB alone
    // and the rule has to sum them. Either 100 GB entry would trip the limit if it counted.
    findings.developer = std::vector<CleanupItem>{
        item("/h/Library/Developer/Xcode/DerivedData/App-abc", total - 1),
        item("/h/Library/Developer/Xcode/DerivedData/Tool-def", 1),
        // The folder itself (no final slash) and other developer data do not count.
        item("/h/Library/Developer/Xcode/DerivedData", 100 * gb), item("/h/.gradle/caches", 100 * gb)};
    return findings;
}

Findings oldArchives(int64_t total, double ageDays = 181) {
    Findings findings = empty();
    // Only A may contribute. C sits at exactly 180 days, which is not yet old; if it or B counted,
    // the rows that expect silence would fire.
    findings.developer = std::vector<CleanupItem>{
        item("/h/Library/Developer/Xcode/Archives/2020-01-01/A.xcarchive", total, Risk::review,
             at(now - ageDays * day)),
        // Undated: taken as made now, never old.
        item("/h/Library/Developer/Xcode/Archives/2020-01-02/B.xcarchive", 100 * gb, Risk::review),
        item("/h/Library/Developer/Xcode/Archives/2020-01-03/C.xcarchive", 100 * gb, Risk::review,
             at(now - 180 * day))};
    return findings;
}

Findings caches(int64_t lowRisk) {
    Findings findings = empty();
    // Only the low-risk item counts; adding either 100 GB item would make the row just under 2 GB
    // fire.
    findings.caches =
        std::vector<CleanupItem>{item("/h/.cache/a", lowRisk), item("/h/.cache/b", 100 * gb, Risk::review),
                                 item("/h/.cache/c", 100 * gb, Risk::high)};
    return findings;
}

Findings installers(int64_t total) {
    using Kind = DownloadEntry::Kind;
    Findings findings = empty();
    // Splitting into total / 2 and total - total / 2 loses nothing on odd sums: 500'000'001
    // becomes 250'000'000 + 250'000'001. The 100 GB entries must stay out, being too recent,
    // undated or of another kind.
    findings.downloads = std::vector<DownloadEntry>{
        download("/h/Downloads/a.deb", Kind::installer, total / 2, at(now - 91 * day)),
        // No date added: the modification date decides.
        download("/h/Downloads/b.iso", Kind::diskImage, total - total / 2, std::nullopt, at(now - 91 * day)),
        download("/h/Downloads/new.deb", Kind::installer, 100 * gb, at(now - 89 * day)),
        download("/h/Downloads/undated.deb", Kind::installer, 100 * gb, std::nullopt),
        download("/h/Downloads/old.zip", Kind::archive, 100 * gb, at(now - 400 * day))};
    return findings;
}

Findings partial(int64_t total) {
    Findings findings = empty();
    // Added just now: unlike the installer rule, this one asks for no minimum age.
    findings.downloads = std::vector<DownloadEntry>{
        download("/h/Downloads/a.part", DownloadEntry::Kind::partial, total, at(now))};
    return findings;
}

Findings trash(int64_t total) {
    Findings findings = empty();
    findings.trash =
        std::vector<TrashLocation>{{"/h/.local/share/Trash/files", "Home", true, {{"/h/t/a", sized(total)}}},
                                   {"/media/x/.Trash-0/files", "X", false, {}}};
    return findings;
}

// The ids are the complete expected result, in order. The name becomes part of the test's name, so
// it must be unique and use only letters and digits.
struct RuleCase {
    const char* name;
    Findings findings;
    std::vector<std::string> ids;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase; without it a failing row is printed as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class RecommendationRuleTest : public ::testing::TestWithParam<RuleCase> {};

// The whole list is compared, so a row also fails when another rule fires alongside the expected
// one.
TEST_P(RecommendationRuleTest, FiresFromItsThreshold) {
    std::vector<std::string> ids;
    for (const Recommendation& recommendation : RecommendationEngine::evaluate(GetParam().findings))
        ids.push_back(recommendation.id);
    EXPECT_EQ(ids, GetParam().ids);
}

using Ids = std::vector<std::string>;

// Low space needs less than 10 percent free and growth more than 500 MB a day, while the size
// limits already fire at the exact amount. Growth also needs fewer than 60 days of space left: 60
// GB at 1 GB a day stays silent, 1 MB less fires. GrowthUnder has only 2.5 days left (1 GB at 400
// MB a day) yet stays silent, so both conditions must hold.
INSTANTIATE_TEST_SUITE_P(
    Rules, RecommendationRuleTest,
    ::testing::Values(
        RuleCase{"LowSpaceAtTenPercent", lowSpace(100 * gb), {}},
        RuleCase{"LowSpaceJustUnder", lowSpace(100 * gb - 1), {"low-space-UUID-/"}},
        RuleCase{"LowSpaceJustOver", lowSpace(100 * gb + 1), {}},
        RuleCase{"GrowthAtThreshold", growth(500'000'000, 10 * gb), {}},
        RuleCase{"GrowthJustOver", growth(500'001'000, 10 * gb), {"growth-UUID-/"}},
        RuleCase{"GrowthUnder", growth(400'000'000, 1 * gb), {}},
        RuleCase{"GrowthSixtyDaysLeft", growth(1 * gb, 60 * gb), {}},
        RuleCase{"GrowthJustUnderSixtyDaysLeft", growth(1 * gb, 60 * gb - 1'000'000), {"growth-UUID-/"}},
        RuleCase{"DuplicatesJustUnder", duplicates(199'999'999), {}},
        RuleCase{"DuplicatesAtThreshold", duplicates(200'000'000), {"duplicates"}},
        RuleCase{"DuplicatesOver", duplicates(200'000'001), {"duplicates"}},
        RuleCase{"DerivedDataJustUnder", derivedData(5 * gb - 1), {}},
        RuleCase{"DerivedDataAtThreshold", derivedData(5 * gb), {"deriveddata"}},
        RuleCase{"DerivedDataOver", derivedData(5 * gb + 1), {"deriveddata"}},
        RuleCase{"OldArchivesJustUnder", oldArchives(gb - 1), {}},
        RuleCase{"OldArchivesAtThreshold", oldArchives(gb), {"old-archives"}},
        RuleCase{"OldArchivesOver", oldArchives(gb + 1), {"old-archives"}},
        RuleCase{"ArchivesOfExactlyHalfAYear", oldArchives(10 * gb, 180), {}},
        RuleCase{"CachesJustUnder", caches(2 * gb - 1), {}},
        RuleCase{"CachesAtThreshold", caches(2 * gb), {"caches"}},
        RuleCase{"CachesOver", caches(2 * gb + 1), {"caches"}},
        RuleCase{"InstallersJustUnder", installers(500'000'000 - 1), {}},
        RuleCase{"InstallersAtThreshold", installers(500'000'000), {"old-installers"}},
        RuleCase{"InstallersOver", installers(500'000'001), {"old-installers"}},
        RuleCase{"PartialJustUnder", partial(100'000'000 - 1), {}},
        RuleCase{"PartialAtThreshold", partial(100'000'000), {"partial-downloads"}},
        RuleCase{"PartialOver", partial(100'000'001), {"partial-downloads"}},
        RuleCase{"TrashJustUnder", trash(gb - 1), {}}, RuleCase{"TrashAtThreshold", trash(gb), {"trash"}},
        RuleCase{"TrashOver", trash(gb + 1), {"trash"}}, RuleCase{"NothingFound", empty(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

class RecommendationEngineTest : public ::testing::Test {
protected:
    // Fixes the language of the expected sentences. As a member, savedLocalizer is constructed
    // before this runs and destroyed after the test body.
    void SetUp() override { Localizer::setLocale("en_US"); }
    test::SavedLocalizer savedLocalizer;
};

TEST_F(RecommendationEngineTest, LowSpaceSkipsReadOnlyAndRoundsThePercentage) {
    Findings findings = empty();
    // One percent free is far below the limit, so only the read-only flag keeps this volume out.
    VolumeInfo readOnly = volume(1000 * gb, 10 * gb, "/ro");
    readOnly.isReadOnly = true;
    VolumeInfo network = volume(1000 * gb, 50 * gb, "/net");
    network.isNetwork = true;
    network.uuid.reset();
    // A total of 0 allows no percentage, and the volume must yield nothing. This local hides the
    // empty() helper from here on, so findings has to be created before it.
    VolumeInfo empty = volume(0, 0, "/zero");
    findings.volumes = {readOnly, volume(1000 * gb, 96 * gb), network, empty};
    const std::vector<Recommendation> result = RecommendationEngine::evaluate(findings);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].id, "low-space-UUID-/");
    EXPECT_EQ(result[0].title, "Disk is running low on free space");
    // 96 of 1000 GB is 9.6 percent: under the limit, yet shown as 10%. Deciding on the rounded
    // figure would lose this case.
    EXPECT_EQ(result[0].evidence,
              ByteFormat::string(96 * gb) + " free of " + ByteFormat::string(1000 * gb) + " (10%).");
    EXPECT_EQ(result[0].paths, Ids{"/"});
    EXPECT_EQ(result[0].measuredSize, 96 * gb);
    EXPECT_EQ(result[0].destination, Destination::largeFiles);
    // A network volume without a UUID is named by its mount path.
    EXPECT_EQ(result[1].id, "low-space-/net");
    // Linux wording for the text that names the other platform.
    EXPECT_EQ(result[0].consequence, "The system needs free space for updates, swap and snapshots; very low "
                                     "space can cause failed saves.");
}

TEST_F(RecommendationEngineTest, GrowthEvidenceTruncatesRateAndDaysLeft) {
    // 30 GB at 600 MB a day lasts 50 days. The measured size is the daily growth, not the free
    // space.
    const std::vector<Recommendation> fifty = RecommendationEngine::evaluate(growth(600'000'000, 30 * gb));
    ASSERT_EQ(fifty.size(), 1u);
    EXPECT_EQ(fifty[0].measuredSize, 600'000'000);
    EXPECT_EQ(fifty[0].risk, Risk::low);
    EXPECT_EQ(fifty[0].destination, Destination::history);
    EXPECT_EQ(fifty[0].evidence, "Used space grew by about " + ByteFormat::string(600'000'000) +
                                     " per day since " + ByteFormat::date(at(now - 3 * day)) +
                                     " (4 samples). At this rate the free space lasts about 50 days.");
    // 59.9 days left is said as 59.
    const std::vector<Recommendation> almost = RecommendationEngine::evaluate(growth(1 * gb, 59'900'000'000));
    ASSERT_EQ(almost.size(), 1u);
    EXPECT_NE(almost[0].evidence.find("lasts about 59 days."), std::string::npos);
    // A history entry for a volume that is not mounted says nothing.
    Findings unmounted = growth(5 * gb, 10 * gb);
    // 5 GB a day against 10 GB free would fire, but the history under "UUID-/" now matches no
    // volume.
    unmounted.volumes[0].uuid = "ANOTHER";
    EXPECT_TRUE(RecommendationEngine::evaluate(unmounted).empty());
}

TEST_F(RecommendationEngineTest, DuplicatesNameTheFirstTenPathsAndSharedStorage) {
    Findings findings = empty();
    findings.duplicates = DuplicateResult{};
    findings.duplicates->groups = {group("a", 100'000'000, 4), group("b", 100'000'000, 4),
                                   group("c", 100'000'000, 4)};
    std::vector<Recommendation> result = RecommendationEngine::evaluate(findings);
    ASSERT_EQ(result.size(), 1u);
    // Three groups with three extra copies of 100 MB each make 900 MB.
    EXPECT_EQ(result[0].evidence, "3 groups of identical files; the extra copies hold " +
                                      ByteFormat::string(900'000'000) + " of content.");
    ASSERT_EQ(result[0].paths.size(), 10u);
    // Of the 12 files, the first ten are all of a and b and two of c, so the last one named is
    // /dup/c/1.
    EXPECT_EQ(result[0].paths[9], "/dup/c/1");
    // The sentence on shared storage counts groups, not files: these two files are one group.
    findings.duplicates->groups.push_back(group("d", 1000, 2, true));
    result = RecommendationEngine::evaluate(findings);
    EXPECT_NE(result[0].evidence.find(" 1 group shares storage on disk (reflinked copies)"),
              std::string::npos);
}

TEST_F(RecommendationEngineTest, ListRulesCountTheMatchingItemsAndNameTheirPaths) {
    std::vector<Recommendation> result = RecommendationEngine::evaluate(installers(gb));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].paths, (Ids{"/h/Downloads/a.deb", "/h/Downloads/b.iso"}));
    EXPECT_EQ(result[0].evidence,
              "2 installers and disk images added more than 90 days ago use " + ByteFormat::string(gb) + ".");

    // The zero-byte a.part and 24 more make 25 paths, all named: this rule does not stop at ten as
    // the duplicate and cache rules do.
    Findings manyPartial = partial(0);
    for (int i = 1; i < 25; ++i)
        manyPartial.downloads->push_back(
            download("/h/p" + std::to_string(i), DownloadEntry::Kind::partial, gb, at(now)));
    result = RecommendationEngine::evaluate(manyPartial);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].paths.size(), 25u);

    result = RecommendationEngine::evaluate(trash(gb));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].evidence, "1 item in the Trash uses " + ByteFormat::string(gb) + ".");
    // Every Trash folder is named, the unreadable one too.
    EXPECT_EQ(result[0].paths, (Ids{"/h/.local/share/Trash/files", "/media/x/.Trash-0/files"}));

    // One cache of 2 GB and 12 of one byte give 13 locations and 2 GB + 12 bytes. The two riskier
    // items are not counted, and the paths stop at ten.
    Findings manyCaches = caches(2 * gb);
    for (int i = 0; i < 12; ++i) manyCaches.caches->push_back(item("/h/.cache/x" + std::to_string(i), 1));
    result = RecommendationEngine::evaluate(manyCaches);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].paths.size(), 10u);
    EXPECT_EQ(result[0].evidence, "13 cache and log locations use " + ByteFormat::string(2 * gb + 12) + ".");
}

TEST_F(RecommendationEngineTest, SortedByMeasuredSizeKeepingRuleOrderForTies) {
    // The measured sizes are 50 GB free, 2 + 3 GB of derived data, 2 GB of caches, 1 GB of Trash
    // and 300 MB of duplicates, so the expected ids run from largest to smallest.
    Findings findings = lowSpace(50 * gb);
    findings.duplicates = duplicates(300'000'000).duplicates;
    findings.trash = trash(gb).trash;
    findings.caches = caches(2 * gb).caches;
    findings.developer = std::vector<CleanupItem>{item("/h/Library/Developer/Xcode/DerivedData/A/", 2 * gb),
                                                  item("/h/Library/Developer/Xcode/DerivedData/B/", 3 * gb)};
    std::vector<std::string> ids;
    for (const Recommendation& recommendation : RecommendationEngine::evaluate(findings))
        ids.push_back(recommendation.id);
    EXPECT_EQ(ids, (Ids{"low-space-UUID-/", "deriveddata", "caches", "trash", "duplicates"}));

    // Equal sizes keep rule order.
    Findings tie = trash(2 * gb);
    // Caches must come first although the Trash was filled in first: sorting may not swap entries
    // of equal size.
    tie.caches = caches(2 * gb).caches;
    ids.clear();
    for (const Recommendation& recommendation : RecommendationEngine::evaluate(tie))
        ids.push_back(recommendation.id);
    EXPECT_EQ(ids, (Ids{"caches", "trash"}));
}

// Lookup is case-sensitive, and unknown or empty text gives nullopt, not a default destination.
TEST(RecommendationDestinationTest, RawValuesAreTheCaseNames) {
    for (const Destination destination : allDestinations)
        EXPECT_EQ(destinationFromRawValue(rawValue(destination)), destination);
    EXPECT_EQ(rawValue(Destination::largeFiles), "largeFiles");
    EXPECT_EQ(destinationFromRawValue("LargeFiles"), std::nullopt);
    EXPECT_EQ(destinationFromRawValue(""), std::nullopt);
}

} // namespace
} // namespace pelx
