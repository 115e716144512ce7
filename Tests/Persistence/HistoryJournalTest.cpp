// The journal beside the history: what it keeps and how it reads back a file cut short, torn or
// of garbage.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "Persistence/HistoryJournal.h"
#include "Persistence/JournalEntries.h"
#include "Persistence/JournalLines.h"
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

/// How many lines `text` holds, each checked to be no longer than a journal line may be.
size_t linesWithinTheLongest(const std::string& text) {
    size_t lines = 0;
    for (size_t start = 0, end = 0; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1, ++lines)
        EXPECT_LE(end - start, JournalLines::longestLine);
    return lines;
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

// A journal's reader parses each line once and reads the change from the parsed value: any line,
// damaged or not, reads as its text does.
TEST(HistoryJournalTest, AParsedLineReadsAsItsText) {
    const std::string watch = R"("watch":{"path":"/a","watched":true})";
    std::vector<std::string> lines{
        HistoryWrite{HistoryWrite::Report{runSoFar(DeletionReport::newId(), 2), true}}.json(),
        HistoryWrite{HistoryWrite::Report{runSoFar(DeletionReport::newId(), 1), false, {"/home/u/caf\xE9"}},
                     Date(std::chrono::seconds(1'700'000'000))}
            .json(),
        folderSample("/home/u/caf\xE9").json(),
        "{" + watch + "}",
        "{" + watch + R"(,"made":-5})",
        "{" + watch + R"(,"made":1.5})",
        "{" + watch + R"(,"made":18446744073709551615})",
        "{" + watch + R"(,"made":1,"other":2})",
        R"({"watch":{"path":"/a","pathBytes":"2f00","watched":true}})",
        R"({"watch":{"path":"/a","watched":1}})",
        R"({"report":{"report":{"id":"x"},"onlyIfAbsent":true}})",
        R"({"report":{"report":{},"onlyIfAbsent":true,"changed":[{"path":7}]}})",
        R"({"unknown":{}})",
        "{\"watch\":{\"path\":\"/\xff\",\"watched\":true}}",
        "[]",
        "{",
        "",
    };
    // A report whose one record lies in an object instead of a list.
    std::string damaged = lines[1];
    damaged.replace(damaged.find("\"records\":["), 12, "\"records\":{\"a\":");
    damaged.replace(damaged.find("]", damaged.find("\"records\"")), 1, "}");
    lines.push_back(damaged);
    for (const std::string& line : lines) {
        const std::optional<HistoryWrite> fromText = HistoryWrite::fromJson(line);
        const std::optional<HistoryWrite> fromValue =
            HistoryWrite::fromJsonValue(nlohmann::json::parse(line, nullptr, false));
        ASSERT_EQ(fromValue.has_value(), fromText.has_value()) << line;
        if (fromText) {
            EXPECT_EQ(fromValue->json(), fromText->json()) << line;
        }
    }
    EXPECT_TRUE(HistoryWrite::fromJson(lines[1]));
    EXPECT_FALSE(HistoryWrite::fromJson(damaged));
}

/// What the journal file at `path` holds, read from the file as the next start reads it.
HistoryJournal::Contents readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    HistoryJournal::Contents contents = HistoryJournal::read(fd);
    ::close(fd);
    return contents;
}

// A journal cut short by a power loss, torn by a full disk, or holding garbage keeps every whole
// entry, before the damage and after it, and counts the lines it could not read. A line nested
// deeper than anything written here is damage too, however deep (parsed and written again, a
// deep one overflowed the stack), and so is a path holding a NUL, and a line too long to be one
// (passed over unread). An empty line (a torn append whose cut-back failed wrote nothing) is no
// damage. The text and the file read alike.
TEST(HistoryJournalTest, DamageLosesOnlyTheLinesItHolds) {
    const std::string run = DeletionReport::newId();
    const std::string first = "{\"cleanup\":" + [&] {
        DeletionReport one = runSoFar(run, 1);
        one.cancelled = true;
        return one.json();
    }() + "}\n";
    const std::string sample = folderSample("/w").json() + "\n";
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    const std::string longest =
        folderSample("/" + std::string(JournalLines::longestLine - folderSample("/").json().size(), 'x'))
            .json() +
        "\n";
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
        {"empty lines", "\n" + first + "\n\n" + sample, 2, 0},
        {"a line over the longest, then whole ones",
         first + folderSample("/" + std::string(JournalLines::longestLine, 'x')).json() + "\n" + sample, 2,
         1},
        {"a line of the longest", longest, 1, 0},
        {"a line over the longest, cut short", sample + std::string(JournalLines::longestLine * 3, 'x'), 1,
         1},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        const HistoryJournal::Contents contents = HistoryJournal::read(c.text);
        EXPECT_EQ(contents.writes.size(), c.kept) << c.name;
        EXPECT_EQ(contents.unreadLines, c.unread) << c.name;
        const HistoryJournal::Contents file = readFile(dir.writeFile("journal", c.text));
        EXPECT_EQ(file.writes.size(), c.kept) << c.name << " (file)";
        EXPECT_EQ(file.unreadLines, c.unread) << c.name << " (file)";
    }
}

// A file named like a journal is read a line at a time and its holes are passed over unread: a
// sparse file of gigabytes reads at once, in a process that could not hold it (the space left to
// it is far smaller than the file), and the whole lines around the holes land.
TEST(HistoryJournalTest, ASparseFileOfGigabytesIsReadWithoutHoldingIt) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit this test sets";
#endif
    const TempDir dir;
    const std::string sample = folderSample("/w").json() + "\n";
    const std::string path = dir.writeFile("sparse.journal", sample);
    constexpr off_t gigabyte = off_t{1} << 30;
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // A hole in a line, then a whole line, then a hole to the end.
        const std::string after = "\n" + sample;
        ASSERT_EQ(::pwrite(fd, after.data(), after.size(), 8 * gigabyte), ssize_t(after.size()));
        ASSERT_EQ(::ftruncate(fd, 16 * gigabyte), 0);
        ::close(fd);
    }
    // In a child with far less address space than the file's size.
    const auto readWithin = [&path](rlim_t space) {
        const rlimit limit{space, space};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        const HistoryJournal::Contents contents = readFile(path);
        std::_Exit(contents.writes.size() == 2 && contents.unreadLines == 2 ? 0 : 1);
    };
    EXPECT_EXIT(readWithin(rlim_t(2 * gigabyte)), ::testing::ExitedWithCode(0), "");
}

// The holes of a sparse journal are passed over, never read: only the bytes of its data are
// asked for, and the lines around a hole are read (the one through it is not).
TEST(HistoryJournalTest, TheHolesOfASparseJournalAreNeverRead) {
    const TempDir dir;
    const std::string path = dir.writeFile("sparse.journal", "a\n");
    constexpr off_t hole = off_t{64} << 20;
    const std::string after = "\nb\n";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, after.data(), after.size(), hole), ssize_t(after.size()));
        ::close(fd);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    if (::lseek(fd, 0, SEEK_HOLE) >= hole) {
        ::close(fd);
        GTEST_SKIP() << "the file system here keeps no holes";
    }
    std::vector<std::string> lines;
    int64_t unread = 0;
    size_t asked = 0;
    JournalLines::forEach(
        fd, [&](std::string_view line) { lines.emplace_back(line); }, [&] { ++unread; },
        [&](int file, char* buffer, size_t size, off_t offset) {
            asked += size;
            return ::pread(file, buffer, size, offset);
        });
    ::close(fd);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(unread, 1);
    EXPECT_LT(asked, size_t{1} << 20);
}

// A copy of a report too long for one line (one of thousands of records, kept at the end of a
// session) is written in parts, none over the longest line, and reads back whole; with a part
// lost, nothing of it lands (a partial copy would replace the whole one stored) and each of its
// parts counts as a line not read, and the lines around it land.
TEST(HistoryJournalTest, AReportTooLongForOneLineReadsBackWholeOrNotAtAll) {
    const TempDir dir;
    DeletionReport report = runSoFar(DeletionReport::newId(), 3000);
    for (DeletionRecord& record : report.records) record.path += "/" + std::string(400, 'p');
    const HistoryWrite copy{HistoryWrite::Report{report, false}, Date(std::chrono::seconds(1'800'000'000))};
    ASSERT_GT(copy.json().size(), JournalLines::longestLine);
    std::string path;
    {
        HistoryJournal journal(dir / "history.sqlite");
        journal.write(folderSample("/before"));
        journal.write(copy);
        journal.write(folderSample("/after"));
        path = journal.path();
    }
    const std::string text = contentsOf(path);
    const size_t lines = linesWithinTheLongest(text);
    EXPECT_GT(lines, size_t{3});
    const HistoryJournal::Contents whole = readFile(path);
    EXPECT_EQ(whole.unreadLines, 0);
    ASSERT_EQ(whole.writes.size(), size_t{3});
    EXPECT_EQ(whole.writes[1].json(), copy.json());

    // The second part of the copy cut short.
    const size_t firstPartEnd = text.find('\n', text.find('\n') + 1);
    const size_t secondPartEnd = text.find('\n', firstPartEnd + 1);
    const std::string damaged =
        text.substr(0, firstPartEnd + 1 + 100) + "\n" + text.substr(secondPartEnd + 1);
    const HistoryJournal::Contents partial = HistoryJournal::read(damaged);
    EXPECT_EQ(partial.unreadLines, int64_t(lines - 2));
    ASSERT_EQ(partial.writes.size(), size_t{2});
    EXPECT_EQ(std::get<HistoryWrite::FolderSample>(partial.writes[1].change).path, "/after");
}

/// The line of part `index` of `count` of a report's copy, holding `write` (with its share).
std::string partLine(size_t index, size_t count, const HistoryWrite& write) {
    return R"({"part":)" + std::to_string(index) + R"(,"parts":)" + std::to_string(count) + R"(,"write":)" +
           write.json() + "}";
}

/// Part `index` of a put-back copy of `report` in three parts, one record each, with its share of
/// the changed paths (`changed`, all of them as older versions wrote, or one).
std::string putBackPart(const DeletionReport& report, size_t index, bool everyPath = false) {
    DeletionReport share = report;
    share.records = {report.records[index]};
    std::vector<std::string> changed{report.records[index].path};
    if (everyPath) changed = {report.records[0].path, report.records[2].path};
    return partLine(index, 3,
                    {HistoryWrite::Report{share, false, changed}, Date(std::chrono::seconds(1'800'000'000))});
}

// A copy written in parts that does not come back whole, as a full disk or a kill while its
// parts are written leaves it, lands nothing, and every part of it read counts as a line not
// read, so that the start says so; the lines around it land. An older version's copy, each part
// with every changed path, reads back whole.
TEST(HistoryJournalTest, ACopyInPartsThatIsNotWholeIsCountedAsLinesNotRead) {
    const DeletionReport mine = runSoFar(DeletionReport::newId(), 3);
    const DeletionReport other = runSoFar(DeletionReport::newId(), 3);
    const auto a = [&](size_t index) { return putBackPart(mine, index); };
    const auto b = [&](size_t index) { return putBackPart(other, index); };
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        int64_t unread;
        std::vector<std::string> landed; ///< the ids of the copies that land
        size_t changed = 3;              ///< the changed paths of each, once each
    };
    const Case cases[] = {
        {"whole", {a(0), a(1), a(2)}, 0, {mine.id}},
        {"the middle part missing", {a(0), a(2)}, 2, {}},
        {"the last part missing (the end of the file)", {a(0), a(1)}, 2, {}},
        {"the first part missing", {a(1), a(2)}, 2, {}},
        {"two parts swapped", {a(0), a(2), a(1)}, 3, {}},
        {"a part doubled", {a(0), a(1), a(1), a(2)}, 4, {}},
        {"another report's part among them", {a(0), b(1), a(2)}, 3, {}},
        {"another copy begun before the last part", {a(0), a(1), b(0), b(1), b(2)}, 2, {other.id}},
        {"a part cut short", {a(0), a(1).substr(0, 100), a(2)}, 3, {}},
        {"an older version's, every part with every changed path",
         {putBackPart(mine, 0, true), putBackPart(mine, 1, true), putBackPart(mine, 2, true)},
         0,
         {mine.id},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = folderSample("/before").json() + "\n";
        for (const std::string& part : c.parts) text += part + "\n";
        text += folderSample("/after").json() + "\n";
        const HistoryJournal::Contents contents = HistoryJournal::read(text);
        EXPECT_EQ(contents.unreadLines, c.unread);
        ASSERT_EQ(contents.writes.size(), c.landed.size() + 2);
        EXPECT_EQ(std::get<HistoryWrite::FolderSample>(contents.writes.front().change).path, "/before");
        EXPECT_EQ(std::get<HistoryWrite::FolderSample>(contents.writes.back().change).path, "/after");
        for (size_t copy = 0; copy < c.landed.size(); ++copy) {
            const auto& landed = std::get<HistoryWrite::Report>(contents.writes[copy + 1].change);
            EXPECT_EQ(landed.report.id, c.landed[copy]);
            EXPECT_EQ(landed.report.records.size(), size_t{3});
            EXPECT_EQ(landed.changed.size(), c.changed);
        }
    }
}

// A put-back copy of a long report with thousands of records put back (kept at the end of a
// session while the history was locked) goes in parts that each hold their share of the changed
// paths, so that none passes the longest line, and reads back whole.
TEST(HistoryJournalTest, ThousandsOfPutBacksGoInPartsUnderTheLongestLine) {
    const TempDir dir;
    DeletionReport report = runSoFar(DeletionReport::newId(), 3000);
    std::vector<std::string> changed;
    for (DeletionRecord& record : report.records) {
        record.path += "/" + std::string(350, 'p');
        record.trashPath = "/t";
        record.restored = true;
        changed.push_back(record.path);
    }
    std::ranges::sort(changed);
    const HistoryWrite copy{HistoryWrite::Report{report, false, changed, Date()},
                            Date(std::chrono::seconds(1'800'000'000))};
    size_t changedBytes = 0;
    for (const std::string& path : changed) changedBytes += path.size();
    ASSERT_GT(changedBytes, JournalLines::longestLine);
    std::string path;
    {
        HistoryJournal journal(dir / "history.sqlite");
        journal.write(copy);
        path = journal.path();
    }
    const std::string text = contentsOf(path);
    const size_t lines = linesWithinTheLongest(text);
    EXPECT_GT(lines, size_t{1});
    const HistoryJournal::Contents contents = readFile(path);
    EXPECT_EQ(contents.unreadLines, 0);
    ASSERT_EQ(contents.writes.size(), size_t{1});
    EXPECT_EQ(contents.writes[0].json(), copy.json());
}

// A cleanup's records are stamped by the session's clock, later than the newest stamp it knows
// of, while the report's date shown stays the wall clock's.
TEST(HistoryJournalTest, ARunsRecordsAreStampedByTheSessionsClockAndDatedByTheWallClock) {
    const TempDir dir;
    const Date wall{std::chrono::seconds(1'800'000'000)};
    const auto clock = std::make_shared<ChangeClock>([wall] { return wall; });
    const Date newest = wall + std::chrono::hours(2);
    clock->observe(newest);
    std::string path;
    {
        HistoryJournal journal(dir / "history.sqlite", HistoryJournal::Options{.clock = clock});
        journal.recordCleanup(runSoFar(DeletionReport::newId(), 1));
        path = journal.path();
    }
    const HistoryJournal::Contents contents = readFile(path);
    ASSERT_EQ(contents.writes.size(), size_t{1});
    EXPECT_GT(contents.writes[0].made, newest);
    EXPECT_EQ(std::get<HistoryWrite::Report>(contents.writes[0].change).report.finished, wall);
}

// A move is noted before it is made: the record that follows takes the note's place; a note
// with no record after it (the session ended, or the record could not be written) reads as moved
// and is listed as unsettled, with the file system of its Trash when the note has one, for the
// Trash to say whether it moved. A run noted and never recorded still has its report.
TEST(HistoryJournalTest, ANotedMoveTakesItsRecordOrIsListedUnsettled) {
    const TempDir dir;
    const std::string run = DeletionReport::newId();
    const std::string other = DeletionReport::newId();
    const DeletionReport sofar = runSoFar(run, 3);
    DeletionRecord failed = sofar.records[1];
    failed.status = DeletionStatus::failed;
    failed.trashPath.reset();
    const TrashVolume volume{66306, uint64_t{1} << 63, 0xEF53, std::nullopt};
    std::string path;
    {
        HistoryJournal journal(dir / "history.sqlite");
        journal.noteMove(runSoFar(run, 0), sofar.records[0], volume);
        journal.recordCleanup(runSoFar(run, 1));
        journal.noteMove(runSoFar(run, 1), sofar.records[1], volume);
        DeletionReport two = runSoFar(run, 1);
        two.records.push_back(failed);
        journal.recordCleanup(two);
        journal.noteMove(runSoFar(other, 0), runSoFar(other, 1).records[0], std::nullopt);
        journal.noteMove(two, sofar.records[2], volume);
        path = journal.path();
    }
    const HistoryJournal::Contents contents = readFile(path);
    EXPECT_EQ(contents.unreadLines, 0);
    ASSERT_EQ(contents.writes.size(), size_t{2});
    const DeletionReport& report = std::get<HistoryWrite::Report>(contents.writes[0].change).report;
    EXPECT_EQ(report.records, (std::vector<DeletionRecord>{sofar.records[0], failed, sofar.records[2]}));
    EXPECT_EQ(std::get<HistoryWrite::Report>(contents.writes[1].change).report.records,
              runSoFar(other, 1).records);
    ASSERT_EQ(contents.unsettled.size(), size_t{2});
    std::set<std::tuple<size_t, size_t, std::optional<TrashVolume>>> unsettled;
    for (const HistoryJournal::UnsettledMove& move : contents.unsettled)
        unsettled.insert({move.write, move.record, move.volume});
    EXPECT_EQ(unsettled, (std::set<std::tuple<size_t, size_t, std::optional<TrashVolume>>>{
                             {0, 2, volume}, {1, 0, std::nullopt}}));
}

// The UUID a FUSE block disk's Trash is known by reads back with its note. A note without one is
// written as older versions wrote it and reads back the same; a UUID that is not one (written by
// hand, damaged) leaves the note without a UUID rather than losing the note; an unknown field still
// makes the volume, and so the note, unreadable.
TEST(HistoryJournalTest, ANotesDiskUuidReadsBackWhereItIsOne) {
    const TempDir dir;
    const std::string run = DeletionReport::newId();
    const TrashVolume plain{2065, 0, 0x65735546, std::nullopt};
    TrashVolume disk = plain;
    disk.uuid = "4A1B-2C3D";
    const auto written = [&](const TrashVolume& volume) {
        HistoryJournal journal(dir / "history.sqlite");
        journal.noteMove(runSoFar(run, 0), runSoFar(run, 1).records[0], volume);
        std::string text = contentsOf(journal.path());
        journal.remove();
        return text;
    };
    const std::string withUuid = written(disk);
    const auto edited = [&](const std::string& uuidValue) {
        std::string text = withUuid;
        const std::string field = "\"uuid\":\"4A1B-2C3D\"";
        const size_t at = text.find(field);
        EXPECT_NE(at, std::string::npos);
        return text.replace(at, field.size(), uuidValue);
    };
    TrashVolume damaged = disk;
    damaged.uuid = "4A1B\"}";
    struct Case {
        const char* name;
        std::string text;
        std::optional<TrashVolume> volume; ///< of the one unsettled note; nothing: the note is not read
    };
    const std::vector<Case> cases{
        {"with a UUID", withUuid, disk},
        {"without, as older versions wrote it", written(plain), plain},
        {"a UUID that is not one, given", written(damaged), plain},
        {"a number", edited("\"uuid\":7"), plain},
        {"empty", edited("\"uuid\":\"\""), plain},
        {"null", edited("\"uuid\":null"), plain},
        {"a path", edited("\"uuid\":\"../sda1\""), plain},
        {"too long", edited("\"uuid\":\"" + std::string(65, 'A') + "\""), plain},
        {"an unknown field", edited("\"uuid\":\"4A1B-2C3D\",\"label\":\"Disk\""), std::nullopt},
    };
    for (const Case& c : cases) {
        const HistoryJournal::Contents contents = HistoryJournal::read(c.text);
        EXPECT_EQ(contents.unreadLines, c.volume ? 0 : 1) << c.name;
        if (!c.volume) continue;
        ASSERT_EQ(contents.unsettled.size(), size_t{1}) << c.name;
        EXPECT_EQ(contents.unsettled[0].volume, c.volume) << c.name;
    }
    EXPECT_EQ(written(plain).find("uuid"), std::string::npos);
}

// A disk that fills up mid-line leaves part of an entry in the file: it is cut off again, or,
// when even that fails, the next entry starts a line of its own; either way the entries
// appended after it are whole and read back. A full disk that took nothing of the entry leaves
// an empty line before the next one, which is no damage.
TEST(HistoryJournalTest, AnAppendThatFailsMidLineLeavesTheNextOnesWhole) {
    struct Case {
        const char* name;
        bool cutBackRefused;
        size_t writtenPart; ///< of the failed append's bytes, in halves
        int64_t unread;     ///< the torn part left in the file
    };
    const Case cases[] = {{"cut back", false, 1, 0},
                          {"cut back refused", true, 1, 1},
                          {"nothing written, cut back refused", true, 0, 0}};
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
                (void)!::write(fd, bytes.data(), bytes.size() / 2 * c.writtenPart);
                return ENOSPC;
            };
            HistoryJournal journal(dir / "history.sqlite", options);
            journal.recordCleanup(runSoFar(run, 1));
            if (c.cutBackRefused) {
                ASSERT_TRUE(test::refuseOnThisThread(SYS_ftruncate, EIO));
            }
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

// Cutting back to a mark forgets what came after it and keeps what came before, also when the
// mark fell just after an append torn by a full disk that could not be cut off: the entries
// appended after the cut still start lines of their own. Cut back to nothing, the file goes.
TEST(HistoryJournalTest, CutBackForgetsWhatCameAfterTheMark) {
    for (const bool torn : {false, true}) {
        SCOPED_TRACE(torn ? "after a torn append" : "after whole ones");
        const TempDir dir;
        const std::string run = DeletionReport::newId();
        int appends = 0;
        HistoryJournal::Options options;
        options.write = [&](int fd, std::string_view bytes) {
            if (!torn || ++appends != 2) return writeWhole(fd, bytes);
            (void)!::write(fd, bytes.data(), bytes.size() / 2);
            return ENOSPC;
        };
        HistoryJournal journal(dir / "history.sqlite", options);
        journal.recordCleanup(runSoFar(run, 1));
        // A thread of its own: a refused system call stays refused for the thread's life.
        if (torn)
            std::thread([&] {
                ASSERT_TRUE(test::refuseOnThisThread(SYS_ftruncate, EIO));
                journal.recordCleanup(runSoFar(run, 2));
            }).join();
        const std::optional<HistoryJournal::Mark> mark = journal.mark();
        ASSERT_TRUE(mark);
        journal.write(folderSample("/dropped"));
        ASSERT_TRUE(journal.cutBack(*mark));
        journal.recordCleanup(runSoFar(run, 3));

        const HistoryJournal::Contents contents = HistoryJournal::read(contentsOf(journal.path()));
        EXPECT_EQ(contents.unreadLines, torn ? 1 : 0);
        ASSERT_EQ(contents.writes.size(), size_t{1});
        EXPECT_EQ(std::get<HistoryWrite::Report>(contents.writes[0].change).report.records,
                  (std::vector<DeletionRecord>{runSoFar(run, 1).records[0], runSoFar(run, 3).records[2]}));
        const std::string path = journal.path();
        ASSERT_TRUE(journal.cutBack({}));
        EXPECT_FALSE(std::filesystem::exists(path));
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
