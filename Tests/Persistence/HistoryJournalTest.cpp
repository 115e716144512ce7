// The journal beside the history: what it keeps and how it reads back a file cut short, torn or
// of garbage.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "Persistence/HistoryJournal.h"
#include "Persistence/JournalEntries.h"
#include "Platform/Files/WholeWrite.h"
#include "Support/FileChecks.h"
#include "Support/RefusedSystemCall.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::contentsOf;
using test::folderSample;
using test::runSoFar;
using test::TempDir;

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

// A journal cut short by a power loss, torn by a full disk, or holding garbage keeps every whole
// entry, before the damage and after it, and counts the lines it could not read. A line nested
// deeper than anything written here is damage too, however deep (parsed and written again, a
// deep one overflowed the stack), and so is a path holding a NUL.
TEST(HistoryJournalTest, DamageLosesOnlyTheLinesItHolds) {
    const std::string run = DeletionReport::newId();
    const std::string first = "{\"cleanup\":" + [&] {
        DeletionReport one = runSoFar(run, 1);
        one.cancelled = true;
        return one.json();
    }() + "}\n";
    const std::string sample = folderSample("/w").json() + "\n";
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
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
        {"garbage line, then whole ones", first + "\x01\xFFnot json\n" + sample + sample, 3, 1},
        {"a torn line, then whole ones", sample.substr(0, 20) + "\n" + first + sample, 2, 1},
        {"an unknown entry", "{\"launch\":{}}\n" + sample, 1, 1},
        {"a known entry of the wrong shape", "{\"watch\":{\"path\":7,\"watched\":true}}\n", 0, 1},
        {"a cleanup entry of two records", "{\"cleanup\":" + runSoFar(run, 2).json() + "}\n" + sample, 1, 1},
        {"a JSON array", "[1,2]\n", 0, 1},
        {"NUL bytes", std::string("\0\0\0\n", 4), 0, 1},
        {"brackets and quotes inside a path", folderSample("/x\\\"" + std::string(100, '[')).json() + "\n", 1,
         0},
        {"a cleanup nested deep", "{\"cleanup\":" + deep + "}\n" + sample, 1, 1},
        {"a write nested deep", "{\"report\":{\"report\":" + deep + ",\"onlyIfAbsent\":true}}\n" + sample, 1,
         1},
        {"a path holding a NUL", "{\"watch\":{\"path\":\"/a\\u0000b\",\"watched\":true}}\n" + sample, 1, 1},
        {"a path whose bytes hold a NUL",
         "{\"watch\":{\"path\":\"/a\",\"pathBytes\":\"2f61002f62\",\"watched\":true}}\n", 0, 1},
        {"a document kind holding a NUL",
         "{\"deleteDocument\":{\"kind\":\"work\\u0000flow\",\"id\":\"x\"}}\n" + sample, 1, 1},
    };
    for (const Case& c : cases) {
        const HistoryJournal::Contents contents = HistoryJournal::read(c.text);
        EXPECT_EQ(contents.writes.size(), c.kept) << c.name;
        EXPECT_EQ(contents.unreadLines, c.unread) << c.name;
    }
}

// A disk that fills up mid-line leaves part of an entry in the file: it is cut off again, or,
// when even that fails, the next entry starts a line of its own; either way the entries
// appended after it are whole and read back.
TEST(HistoryJournalTest, AnAppendThatFailsMidLineLeavesTheNextOnesWhole) {
    struct Case {
        const char* name;
        bool cutBackRefused;
        int64_t unread; ///< the torn part left in the file
    };
    const Case cases[] = {{"cut back", false, 0}, {"cut back refused", true, 1}};
    for (const Case& c : cases) {
        const TempDir dir;
        const std::string run = DeletionReport::newId();
        std::string path;
        // A thread of its own: a refused system call stays refused for the thread's life.
        std::thread([&] {
            int appends = 0;
            HistoryJournal::Options options;
            options.write = [&](int fd, std::string_view bytes) {
                if (++appends != 2) return writeWhole(fd, bytes);
                (void)!::write(fd, bytes.data(), bytes.size() / 2);
                return ENOSPC;
            };
            HistoryJournal journal(dir / "history.sqlite", options);
            journal.recordCleanup(runSoFar(run, 1));
            if (c.cutBackRefused) ASSERT_TRUE(test::refuseOnThisThread(SYS_ftruncate, EIO));
            journal.recordCleanup(runSoFar(run, 2));
            EXPECT_TRUE(journal.failure()) << c.name;
            journal.recordCleanup(runSoFar(run, 3));
            journal.write(folderSample("/after"));
            EXPECT_FALSE(journal.failure()) << c.name;
            path = journal.path();
        }).join();

        const HistoryJournal::Contents contents = HistoryJournal::read(contentsOf(path));
        EXPECT_EQ(contents.unreadLines, c.unread) << c.name;
        ASSERT_EQ(contents.writes.size(), size_t{2}) << c.name;
        const DeletionReport& report = std::get<HistoryWrite::Report>(contents.writes[0].change).report;
        EXPECT_EQ(report.records,
                  (std::vector<DeletionRecord>{runSoFar(run, 1).records[0], runSoFar(run, 3).records[2]}))
            << c.name;
        EXPECT_EQ(std::get<HistoryWrite::FolderSample>(contents.writes[1].change).path, "/after") << c.name;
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

} // namespace
} // namespace pelx
