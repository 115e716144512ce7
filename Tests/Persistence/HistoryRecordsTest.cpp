/*
 * Saves watched folders, size samples, deletion reports and small documents through `HistoryStore`
 * and checks what reads back: order, limits, replacement, erasing and rows that no longer decode.
 * Each case builds its own store, so nothing carries over between tests. Where a test must damage
 * or inspect rows, the store is opened on a file in a temporary directory and a `RawDatabase`
 * opens the same file to run plain SQL beside it. `report` and `Note` supply the stored values,
 * and some tests rely on their exact text and sizes.
 */
#include <gtest/gtest.h>

#include "Persistence/HistoryStore.h"
#include "Persistence/RawDatabase.h"
#include "Persistence/UnixTime.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::RawDatabase;
using test::TempDir;

// The result is dereferenced unchecked, so pass only seconds that a date can hold.
Date at(double seconds) { return *UnixTime::date(seconds); }

// Each call takes a new id, so two reports with the same start are still two rows. Saving over a
// row needs a copy of the same report. The start is cut to whole microseconds: 800'000'060 becomes
// 800'000'060'000'000.
DeletionReport report(double started, std::string path = "/home/u/big.iso") {
    DeletionReport r;
    r.id = DeletionReport::newId();
    r.started = Date(std::chrono::microseconds(static_cast<int64_t>(started * 1e6)));
    r.finished = r.started + std::chrono::seconds(2);
    DeletionRecord record;
    record.path = std::move(path);
    record.status = DeletionStatus::movedToTrash;
    // `withSize` searches the report's JSON for exactly this number, so change both together.
    record.allocatedSize = 4096;
    r.records = {record};
    r.freeBefore = 10;
    return r;
}

/// A document as saved actions are stored: encodes to JSON unless told it cannot.
struct Note {
    std::string text;
    bool encodable = true;

    [[nodiscard]] std::optional<std::string> json() const {
        if (!encodable) return std::nullopt;
        // The text is pasted in without escaping, so a note's text must hold no quotes or
        // backslashes if the result is to be valid JSON.
        return "{\"text\":\"" + text + "\"}";
    }
    static std::optional<Note> fromJson(std::string_view json) {
        constexpr std::string_view prefix = "{\"text\":\"";
        if (!json.starts_with(prefix) || !json.ends_with("\"}")) return std::nullopt;
        // Cuts away the 9-byte prefix and the 2 closing bytes: the 15 bytes of a note saying
        // "kept" leave 15 - 9 - 2 = 4.
        return Note{std::string(json.substr(prefix.size(), json.size() - prefix.size() - 2))};
    }
};

TEST(WatchedFoldersTest, WatchIsIdempotentAndUnwatchKeepsSamples) {
    HistoryStore store(std::nullopt);
    const std::string odd = "/data/caf\xE9"; // not UTF-8: kept byte for byte
    store.watch("/data/b");
    store.watch("/data/a");
    store.watch("/data/b");
    store.watch(odd);
    EXPECT_EQ(store.watched(), (std::vector<std::string>{"/data/a", "/data/b", odd}));

    Measurement measurement;
    measurement.logical = 1000;
    measurement.allocated = 4096;
    measurement.files = 3;
    store.record(odd, measurement, at(1'700'000'100));
    // Recorded after a later sample on purpose: reading must sort by date, so this one is expected
    // at the front.
    store.record(odd, measurement, at(1'700'000'000));
    store.record(odd, measurement, at(1'700'000'000)); // no throttle: every call adds a row
    store.unwatch(odd);
    EXPECT_EQ(store.watched(), (std::vector<std::string>{"/data/a", "/data/b"}));
    // Watching the folder again must find the three samples taken before it was unwatched.
    store.watch(odd);
    const std::vector<FolderSample> samples = store.folderSamples(odd);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples.front(), (FolderSample{at(1'700'000'000), odd, 1000, 4096, 3}));
    EXPECT_EQ(samples.back().date, at(1'700'000'100));
    EXPECT_TRUE(store.folderSamples("/data/a").empty());
}

// The copy keeps its id, which is what makes the second save replace the row rather than add one.
TEST(DeletionReportsTest, SavingAgainReplacesTheRowWithTheNewerCopy) {
    HistoryStore store(std::nullopt);
    DeletionReport saved = report(800'000'000);
    store.save(saved);
    saved.records[0].restored = true;
    store.save(saved);
    const std::vector<DeletionReport> reports = store.operations(200);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], saved);
}

TEST(DeletionReportsTest, LimitKeepsTheLatestStartsNewestFirst) {
    HistoryStore store(std::nullopt);
    std::vector<std::string> ids;
    // Saved in an order unrelated to their start times.
    for (int i = 0; i < 250; ++i) {
        // 97 and 250 share no factor, so the 250 starts are all different minutes from 0 to 249,
        // visited as 0, 97, 194, 41 and so on. The latest 200 are therefore minutes 249 down to
        // 50, and the strict comparison below can hold.
        const DeletionReport r = report(800'000'000 + (i * 97 % 250) * 60.0);
        store.save(r);
    }
    const std::vector<DeletionReport> reports = store.operations(200);
    ASSERT_EQ(reports.size(), 200u);
    EXPECT_EQ(reports.front().started, report(800'000'000 + 249 * 60.0).started);
    EXPECT_EQ(reports.back().started, report(800'000'000 + 50 * 60.0).started);
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i - 1].started, reports[i].started);
}

// Each report is stored with its summary, both or neither: a summary that cannot be written
// keeps the report out too. A copy kept as it is (`saveIfAbsent`) keeps its summary; reading the
// summaries reads no report.
TEST(DeletionReportsTest, EachReportIsStoredWithItsSummaryOrNotAtAll) {
    const TempDir dir;
    const std::string path = dir / "history.sqlite";
    HistoryStore store(path);
    DeletionReport first = report(800'000'000), second = report(800'000'060);
    // A second, failed record makes this summary differ from the first report's, so a mix-up of
    // the two would show.
    second.records.push_back(second.records.front());
    second.records.back().status = DeletionStatus::failed;
    ASSERT_TRUE(store.save(first));
    ASSERT_TRUE(store.save(second));
    DeletionReport changed = first;
    changed.records.front().status = DeletionStatus::skipped;
    // Returns true although a report with this id is already there. The summary expected below is
    // still that of `first`, not of the skipped copy.
    ASSERT_TRUE(store.saveIfAbsent(changed));
    std::vector<std::string> statements;
    store.observeStatements([&](std::string_view sql) { statements.emplace_back(sql); });
    EXPECT_EQ(store.summaries(10),
              (std::vector<ReportSummary>{ReportSummary::of(second), ReportSummary::of(first)}));
    // The observer holds a reference to `statements`, so it is taken off before the list is
    // examined and before further statements run.
    store.observeStatements({});
    for (const std::string& statement : statements) EXPECT_EQ(statement.find("json"), std::string::npos);
    EXPECT_FALSE(store.summariesMissing());

    RawDatabase raw(path);
    raw.exec(
        "CREATE TRIGGER refused BEFORE INSERT ON report_summaries BEGIN SELECT RAISE(ABORT, 'full'); END");
    EXPECT_FALSE(store.save(report(800'000'120)));
    // `changed` has the id of `first`, so this is a failed replacement: the old report must still
    // be there afterwards, not just the new one be missing.
    EXPECT_FALSE(store.save(changed));
    EXPECT_EQ(store.operations(10), (std::vector<DeletionReport>{second, first}));

    // The trigger refuses inserts alone, so erasing still works while it is in place.
    store.eraseAll();
    EXPECT_EQ(raw.value("SELECT count(*) FROM report_summaries"), "0");
}

// A summary row edited by hand whose dates or mode do not read is left out of the list; the
// others keep their order.
TEST(DeletionReportsTest, ASummaryWhoseDateOrModeDoesNotReadIsLeftOut) {
    // The values are pasted into the UPDATE as SQL, which is why the mode carries its own single
    // quotes.
    const std::pair<const char*, const char*> edits[] = {
        {"ts", "1e300"}, // past what a date holds
        {"finished", "-1e300"},
        {"mode", "'shredded'"},
    };
    for (const auto& [column, value] : edits) {
        SCOPED_TRACE(column);
        // A new file for each column keeps one edit from hiding the effect of the next.
        const TempDir dir;
        const std::string path = dir / "history.sqlite";
        HistoryStore store(path);
        const DeletionReport first = report(800'000'000), second = report(800'000'060),
                             third = report(800'000'120);
        for (const DeletionReport& saved : {first, second, third}) ASSERT_TRUE(store.save(saved));
        RawDatabase(path).exec(std::string("UPDATE report_summaries SET ") + column + "=" + value +
                               " WHERE id='" + second.id + "'");
        EXPECT_EQ(store.summaries(10),
                  (std::vector<ReportSummary>{ReportSummary::of(third), ReportSummary::of(first)}));
    }
}

TEST(DeletionReportsTest, PathThatIsNotUtf8IsStoredAndReadBack) {
    HistoryStore store(std::nullopt);
    const DeletionReport odd = report(800'000'000, "/home/u/\xFF\xFE name");
    store.save(odd);
    const std::vector<DeletionReport> reports = store.operations(10);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].records[0].path, "/home/u/\xFF\xFE name");
}

struct DamagedRow {
    const char* name;
    // Goes between single quotes in an SQL statement, so it must contain none itself.
    std::string json; ///< replaces the stored JSON of the middle report
};

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const DamagedRow& c, std::ostream* out) { *out << c.name; }

class DamagedReportTest : public ::testing::TestWithParam<DamagedRow> {};

TEST_P(DamagedReportTest, RowThatNoLongerDecodesIsSkippedAndItsNeighboursLoad) {
    TempDir dir;
    const std::string path = dir / "history.sqlite";
    HistoryStore store(path);
    const DeletionReport older = report(800'000'000), middle = report(800'000'060),
                         newer = report(800'000'120);
    for (const DeletionReport* r : {&older, &middle, &newer}) store.save(*r);
    {
        RawDatabase raw(path);
        // The cast keeps the replacement a blob like the rows the store writes, so that only its
        // content is at fault.
        raw.exec("UPDATE operations SET json=CAST(" + std::string("'") + GetParam().json +
                 "' AS BLOB) WHERE id='" + middle.id + "'");
    }
    const std::vector<DeletionReport> reports = store.operations(10);
    // Stops the test here if the count is wrong, since the lines below index the list.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], newer);
    EXPECT_EQ(reports[1], older);
}

// Edits the text rather than the field, so a size that no 64-bit integer can hold still gets into
// the row. The report must have a record of 4096 bytes: if the key is not found, `replace` throws.
std::string withSize(const DeletionReport& r, const std::string& size) {
    std::string json = r.json();
    const std::string key = "\"allocatedSize\":4096";
    json.replace(json.find(key), key.size(), "\"allocatedSize\":" + size);
    return json;
}

// The two large sizes sit just past a limit: 18446744073709551616 is 2^64 and 9223372036854775808
// is 2^63, one more than a signed 64-bit integer holds. The names become part of the test names,
// so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedReportTest,
    ::testing::Values(DamagedRow{"NotJson", "{\"id\":"}, DamagedRow{"Empty", ""},
                      DamagedRow{"MissingKey", "{\"mode\":\"moveToTrash\"}"},
                      DamagedRow{"FractionalSize", withSize(report(1), "4096.7")},
                      DamagedRow{"SizeBeyond64Bits", withSize(report(1), "18446744073709551616")},
                      DamagedRow{"SizeJustBeyondSigned", withSize(report(1), "9223372036854775808")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentsTest, SavedByKindAndIdReadInIdOrderAndReplaced) {
    HistoryStore store(std::nullopt);
    store.saveDocument(Note{"second"}, "workflow", "b");
    store.saveDocument(Note{"first"}, "workflow", "B"); // byte order: "B" before "b"
    store.saveDocument(Note{"other kind"}, "note", "a");
    store.saveDocument(Note{"replaced"}, "workflow", "b");
    // This note's `json()` gives nothing, so no row "c" may appear.
    store.saveDocument(Note{"never stored", false}, "workflow", "c");
    const std::vector<Note> notes = store.documents<Note>("workflow");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].text, "first");
    EXPECT_EQ(notes[1].text, "replaced");
    store.deleteDocument("workflow", "B");
    // Deleting an id that is not there must leave the rest alone, "b" included.
    store.deleteDocument("workflow", "does-not-exist");
    ASSERT_EQ(store.documents<Note>("workflow").size(), 1u);
    EXPECT_EQ(store.documents<Note>("note").size(), 1u);
}

TEST(DocumentsTest, UndecodableAndEmptyDocumentsAreDroppedButStoredAsBlobs) {
    TempDir dir;
    const std::string path = dir / "history.sqlite";
    HistoryStore store(path);
    store.saveDocumentJson("{\"text\":\"kept\"}", "workflow", "1");
    store.saveDocumentJson("not a note", "workflow", "2");
    store.saveDocumentJson("", "workflow", "3");
    RawDatabase raw(path);
    // The empty document is a zero-length blob, not NULL (which the column would refuse).
    EXPECT_EQ(raw.column("SELECT typeof(json) || length(json) FROM documents ORDER BY id"),
              (std::vector<std::string>{"blob15", "blob10", "blob0"}));
    const std::vector<Note> notes = store.documents<Note>("workflow");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "kept");
}

TEST(EraseAllTest, EmptiesSamplesAndReportsButKeepsWatchedFoldersAndDocuments) {
    HistoryStore store(std::nullopt);
    VolumeInfo volume;
    volume.path = "/";
    store.record(volume, at(1'700'000'000), 900);
    store.watch("/data");
    // Every kind of row that `eraseAll` should empty is filled first, or the empty results below
    // would prove nothing.
    store.record("/data", Measurement{}, at(1'700'000'000));
    store.save(report(800'000'000));
    store.saveDocument(Note{"kept"}, "workflow", "1");
    store.eraseAll();
    EXPECT_TRUE(store.volumeSamples("/").empty());
    EXPECT_TRUE(store.folderSamples("/data").empty());
    EXPECT_TRUE(store.operations(200).empty());
    EXPECT_EQ(store.watched(), std::vector<std::string>{"/data"});
    EXPECT_EQ(store.documents<Note>("workflow").size(), 1u);
}

} // namespace
} // namespace pelx
