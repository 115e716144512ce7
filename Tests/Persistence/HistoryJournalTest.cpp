// The journal beside the history: what it keeps, how it reads back a file cut short or of
// garbage, and how the next start lands it once, leaving a live instance's journal alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>

#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/JournalRecovery.h"
#include "Persistence/RawDatabase.h"
#include "Support/FileChecks.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::contentsOf;
using test::RawDatabase;
using test::TempDir;

DeletionRecord record(std::string path) {
    DeletionRecord made;
    made.path = std::move(path);
    made.status = DeletionStatus::movedToTrash;
    made.trashPath = made.path + ".trashed";
    made.allocatedSize = 4096;
    return made;
}

/// A run's report as the engine hands it to its observer after `done` records.
DeletionReport runSoFar(const std::string& id, int done) {
    DeletionReport sofar;
    sofar.id = id;
    sofar.started = Date(std::chrono::microseconds(1'700'000'000'000'000));
    sofar.freeBefore = 1000;
    for (int i = 0; i < done; ++i) sofar.records.push_back(record("/home/u/item" + std::to_string(i)));
    return sofar;
}

HistoryWrite folderSample(std::string path) {
    Measurement measured;
    measured.logical = 10;
    measured.allocated = 4096;
    measured.files = 1;
    return {HistoryWrite::FolderSample{std::move(path), measured, Date(std::chrono::seconds(1'700'000'000))}};
}

std::vector<std::string> journalsIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().string().ends_with(HistoryJournal::nameSuffix)) names.push_back(entry.path());
    return names;
}

TEST(HistoryJournalTest, ARunsRecordsReadBackAsOneCancelledReportWhereTheRunBegan) {
    const TempDir dir;
    const std::string history = dir / "history.sqlite";
    const std::string run = DeletionReport::newId();
    std::string path;
    {
        HistoryJournal journal(history);
        journal.recordCleanup(runSoFar(run, 1));
        journal.write(folderSample("/home/u/watched"));
        journal.recordCleanup(runSoFar(run, 2));
        journal.recordCleanup(runSoFar(run, 3));
        path = journal.path();
        // Each entry reaches the file as it is appended: a kill now would lose none.
        EXPECT_EQ(HistoryJournal::read(contentsOf(path)).writes.size(), size_t{2});
    }
    const HistoryJournal::Contents contents = HistoryJournal::read(contentsOf(path));
    EXPECT_EQ(contents.unreadLines, 0);
    ASSERT_EQ(contents.writes.size(), size_t{2});
    const auto& recovered = std::get<HistoryWrite::Report>(contents.writes[0].change);
    EXPECT_TRUE(recovered.onlyIfAbsent);
    EXPECT_EQ(recovered.report.id, run);
    EXPECT_TRUE(recovered.report.cancelled);
    EXPECT_EQ(recovered.report.freeBefore, std::optional<int64_t>(1000));
    EXPECT_FALSE(recovered.report.freeAfter);
    EXPECT_EQ(recovered.report.records, runSoFar(run, 3).records);
    EXPECT_GE(recovered.report.finished, recovered.report.started);
    EXPECT_EQ(std::get<HistoryWrite::FolderSample>(contents.writes[1].change).path, "/home/u/watched");
}

// Every kind of write reads back as it was written, paths that are not UTF-8 included.
TEST(HistoryJournalTest, EveryWriteReadsBackAsWritten) {
    const std::string odd = "/home/u/caf\xE9";
    VolumeInfo volume;
    volume.path = "/";
    volume.name = "root";
    volume.uuid = "1234-ABCD";
    volume.total = 1'000'000;
    volume.available = 500'000;
    DeletionReport report = runSoFar(DeletionReport::newId(), 2);
    report.records[1].path = odd;
    report.records[1].restored = true;
    const std::vector<HistoryWrite> writes{
        {HistoryWrite::Report{report, false}},
        {HistoryWrite::Document{"workflow", "mine", "{\"name\":\"Kept\"}"}},
        {HistoryWrite::DeleteDocument{"workflow", "old"}},
        {HistoryWrite::Watch{odd, true}},
        {HistoryWrite::Watch{"/home/u/gone", false}},
        folderSample(odd),
        {HistoryWrite::VolumeSample{volume, Date(std::chrono::seconds(1'700'000'000)), 900}},
    };
    std::string text;
    for (const HistoryWrite& write : writes) {
        EXPECT_EQ(write.json().find('\n'), std::string::npos);
        text += write.json() + "\n";
    }
    const HistoryJournal::Contents contents = HistoryJournal::read(text);
    EXPECT_EQ(contents.unreadLines, 0);
    ASSERT_EQ(contents.writes.size(), writes.size());
    for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(contents.writes[i].json(), writes[i].json()) << i;
    EXPECT_EQ(std::get<HistoryWrite::Watch>(contents.writes[3].change).path, odd);
    EXPECT_EQ(std::get<HistoryWrite::Report>(contents.writes[0].change).report, report);
}

// A journal cut short by a power loss, or holding garbage, keeps every whole entry before the
// damage and counts what it could not read.
TEST(HistoryJournalTest, DamageKeepsEveryWholeEntryBeforeIt) {
    const std::string run = DeletionReport::newId();
    const std::string first = "{\"cleanup\":" + [&] {
        DeletionReport one = runSoFar(run, 1);
        one.cancelled = true;
        return one.json();
    }() + "}\n";
    const std::string sample = folderSample("/w").json() + "\n";
    struct Case {
        const char* name;
        std::string text;
        size_t kept;
        int64_t unread;
    };
    const std::vector<Case> cases{
        {"empty", "", 0, 0},
        {"whole", first + sample, 2, 0},
        {"cut mid-line", first + sample.substr(0, sample.size() / 2), 1, 1},
        {"cut before its line end", first + sample.substr(0, sample.size() - 1), 1, 1},
        {"garbage line, then whole ones", first + "\x01\xFFnot json\n" + sample + sample, 1, 3},
        {"an unknown entry", "{\"launch\":{}}\n" + sample, 0, 2},
        {"a known entry of the wrong shape", "{\"watch\":{\"path\":7,\"watched\":true}}\n", 0, 1},
        {"a cleanup entry of two records", "{\"cleanup\":" + runSoFar(run, 2).json() + "}\n" + sample, 0, 2},
        {"a JSON array", "[1,2]\n", 0, 1},
        {"NUL bytes", std::string("\0\0\0\n", 4), 0, 1},
    };
    for (const Case& c : cases) {
        const HistoryJournal::Contents contents = HistoryJournal::read(c.text);
        EXPECT_EQ(contents.writes.size(), c.kept) << c.name;
        EXPECT_EQ(contents.unreadLines, c.unread) << c.name;
    }
}

TEST(HistoryJournalTest, DiscardForgetsWhatCameBefore) {
    const TempDir dir;
    HistoryJournal journal(dir / "history.sqlite");
    journal.recordCleanup(runSoFar(DeletionReport::newId(), 1));
    journal.discard();
    journal.write(folderSample("/after"));
    const HistoryJournal::Contents contents = HistoryJournal::read(contentsOf(journal.path()));
    ASSERT_EQ(contents.writes.size(), size_t{1});
    EXPECT_EQ(std::get<HistoryWrite::FolderSample>(contents.writes[0].change).path, "/after");
    const std::string path = journal.path();
    journal.remove();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(journal.path().empty());
}

// The disk is flushed soon after an append, then at most once an interval; the end flushes the rest.
// Here the interval lasts until the end, so once the flusher rests nothing else may flush,
// however the threads are scheduled.
TEST(HistoryJournalTest, FlushesAtMostOnceAnInterval) {
    const TempDir dir;
    std::mutex lock;
    std::condition_variable changed;
    int flushes = 0;
    std::optional<std::chrono::milliseconds> resting;
    {
        HistoryJournal::Options options;
        options.syncInterval = std::chrono::hours(1);
        options.sync = [&](int) {
            const std::lock_guard guard(lock);
            ++flushes;
            changed.notify_all();
            return 0;
        };
        options.rest = [&](std::condition_variable& wake, std::unique_lock<std::mutex>& guard,
                           std::chrono::milliseconds interval, const std::function<bool()>& stopping) {
            {
                const std::lock_guard own(lock);
                resting = interval;
                changed.notify_all();
            }
            wake.wait(guard, stopping);
        };
        HistoryJournal journal(dir / "history.sqlite", options);
        journal.write(folderSample("/first"));
        {
            std::unique_lock guard(lock);
            ASSERT_TRUE(changed.wait_for(guard, std::chrono::minutes(1), [&] {
                return resting || flushes > 1;
            })) << "the flusher never rested after its flush";
        }
        for (int i = 0; i < 50; ++i) journal.write(folderSample("/more"));
        const std::lock_guard guard(lock);
        EXPECT_EQ(flushes, 1); // the interval has not passed
        EXPECT_EQ(resting, std::chrono::milliseconds(std::chrono::hours(1)));
    }
    EXPECT_EQ(flushes, 2);
}

TEST(JournalRecoveryTest, LandsAnEndedSessionOnceAndLeavesALiveOneAlone) {
    const TempDir dir;
    const std::string history = dir / "history.sqlite";
    HistoryStore store(history);
    const std::string run = DeletionReport::newId();
    auto ended = std::make_unique<HistoryJournal>(history);
    ended->recordCleanup(runSoFar(run, 1));
    ended->recordCleanup(runSoFar(run, 2));
    ended->write(folderSample("/w"));
    ended->write({HistoryWrite::Watch{"/w", true}});
    HistoryJournal live(history);
    live.write(folderSample("/live"));

    // Held by its (still running) session: another instance takes neither.
    EXPECT_EQ(JournalRecovery::recover(store, history).journals, 0);
    EXPECT_TRUE(store.operations(10).empty());

    ended.reset(); // its session ends without its normal end
    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history);
    EXPECT_EQ(outcome.journals, 1);
    EXPECT_TRUE(outcome.problems.empty());
    const std::vector<DeletionReport> reports = store.operations(10);
    ASSERT_EQ(reports.size(), size_t{1});
    EXPECT_EQ(reports[0].id, run);
    EXPECT_EQ(reports[0].records.size(), size_t{2});
    EXPECT_EQ(store.watched(), std::vector<std::string>{"/w"});
    EXPECT_EQ(store.folderSamples("/w").size(), size_t{1});
    EXPECT_EQ(journalsIn(dir.path()), std::vector<std::string>{live.path()});
    EXPECT_EQ(JournalRecovery::recover(store, history).journals, 0);
    EXPECT_EQ(store.folderSamples("/w").size(), size_t{1});
    EXPECT_TRUE(store.folderSamples("/live").empty());
}

// A report already stored (as at a normal end, or after a put-back) is never replaced by the
// journal's copy, and a journal whose landing is already noted is not landed again.
TEST(JournalRecoveryTest, NeverLandsTwice) {
    const TempDir dir;
    const std::string history = dir / "history.sqlite";
    HistoryStore store(history);
    const std::string run = DeletionReport::newId();
    DeletionReport stored = runSoFar(run, 3);
    stored.records[0].restored = true;
    ASSERT_TRUE(store.save(stored));
    std::string path;
    {
        HistoryJournal journal(history);
        journal.recordCleanup(runSoFar(run, 1));
        journal.write(folderSample("/w"));
        path = journal.path();
    }
    const std::string name = std::filesystem::path(path).filename();
    ASSERT_TRUE(store.saveDocumentJson("\"" + name + "\"", "landedJournal", name));
    EXPECT_EQ(JournalRecovery::recover(store, history).journals, 1);
    EXPECT_TRUE(store.folderSamples("/w").empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(store.documentJson("landedJournal").empty());

    {
        HistoryJournal journal(history);
        journal.recordCleanup(runSoFar(run, 1));
    }
    EXPECT_EQ(JournalRecovery::recover(store, history).journals, 1);
    EXPECT_EQ(store.operations(10), std::vector<DeletionReport>{stored});
}

// A history another process holds keeps the journal for the next start and says so; a damaged
// journal lands what it can and says what it could not read.
TEST(JournalRecoveryTest, SaysWhatCouldNotLand) {
    const TempDir dir;
    const std::string history = dir / "history.sqlite";
    HistoryStore store(history, 0);
    std::string path;
    {
        HistoryJournal journal(history);
        journal.write(folderSample("/w"));
        path = journal.path();
    }
    {
        RawDatabase other(history);
        other.exec("BEGIN IMMEDIATE");
        const JournalRecovery::Outcome held = JournalRecovery::recover(store, history);
        EXPECT_EQ(held.journals, 0);
        EXPECT_EQ(held.problems.size(), size_t{1});
        EXPECT_TRUE(std::filesystem::exists(path));
        other.exec("ROLLBACK");
    }
    std::ofstream(path, std::ios::app) << "{\"watch\":{\"pa";
    const JournalRecovery::Outcome damaged = JournalRecovery::recover(store, history);
    EXPECT_EQ(damaged.journals, 1);
    ASSERT_EQ(damaged.problems.size(), size_t{1});
    EXPECT_NE(damaged.problems[0].find(path), std::string::npos);
    EXPECT_EQ(store.folderSamples("/w").size(), size_t{1});
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace pelx
