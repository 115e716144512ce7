#include "Persistence/HistoryJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/JsonNesting.h"
#include "Persistence/JournalLines.h"
#include "Platform/Files/WholeWrite.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

using Json = nlohmann::json;

constexpr std::string_view cleanupKey = "cleanup";
/// A move about to be made, noted before it (`noteMove`).
constexpr std::string_view movingKey = "moving";
/// A part of a write too long for one line: {"part": i, "parts": n, "write": {...}}.
constexpr std::string_view partKey = "part";
constexpr std::string_view partsKey = "parts";
constexpr std::string_view writeKey = "write";

/// Makes a file's new name survive a power loss.
void syncFolder(const std::string& path) {
    const int folder =
        ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
}

std::string failureText(int error) {
    return L("The record of this session cannot be kept: %@.", std::string(std::strerror(error)));
}

constexpr std::string_view madeKey = "made";

/// When a line was made; the epoch for the lines of older versions, which have none.
std::optional<Date> madeOf(const Json& line) {
    const auto made = line.find(madeKey);
    if (made == line.end()) return Date();
    if (!made->is_number_integer() ||
        (made->is_number_unsigned() && made->get<uint64_t>() > uint64_t(INT64_MAX)))
        return std::nullopt;
    return Date(Date::duration(made->get<int64_t>()));
}

/// The run of a cleanup line (or of a move's note, under `key`), or nothing when the line is
/// not one.
std::optional<HistoryWrite> cleanupOf(const Json& line, std::string_view key) {
    const auto run = line.find(key);
    const std::optional<Date> made = madeOf(line);
    if (run == line.end() || !made || line.size() != (line.contains(madeKey) ? 2 : 1)) return std::nullopt;
    std::optional<DeletionReport> report = DeletionReport::fromJson(run->dump());
    if (!report || report->records.size() != 1) return std::nullopt;
    return HistoryWrite{HistoryWrite::Report{std::move(*report), true}, *made};
}

HistoryJournal::Options withSystemDefaults(HistoryJournal::Options options) {
    if (!options.sync) options.sync = [](int fd) { return ::fdatasync(fd); };
    if (!options.write) options.write = writeWhole;
    if (!options.rest)
        options.rest = [](std::condition_variable& wake, std::unique_lock<std::mutex>& guard,
                          std::chrono::milliseconds interval, const std::function<bool()>& stopping) {
            wake.wait_for(guard, interval, stopping);
        };
    return options;
}

} // namespace

HistoryJournal::HistoryJournal(std::string historyPath) : HistoryJournal(std::move(historyPath), Options()) {}

HistoryJournal::HistoryJournal(std::string historyPath, Options options)
    : historyPath_(std::move(historyPath)), options_(withSystemDefaults(std::move(options))) {}

HistoryJournal::~HistoryJournal() {
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (flusher_.joinable()) flusher_.join();
    if (fd_ < 0) return;
    if (dirty_) options_.sync(fd_);
    ::close(fd_);
}

std::string HistoryJournal::namePrefix(const std::string& historyPath) { return historyPath + "."; }

std::string HistoryJournal::runLine(std::string_view key, const DeletionReport& sofar,
                                    const DeletionRecord& record) const {
    const Date made = HistoryWrite::madeNow(erasedAt());
    DeletionReport last;
    last.id = sofar.id;
    last.started = sofar.started;
    last.finished = std::chrono::time_point_cast<std::chrono::microseconds>(made);
    last.mode = sofar.mode;
    last.records = {record};
    last.cancelled = true;
    last.freeBefore = sofar.freeBefore;
    return "{\"" + std::string(key) + "\":" + last.json() + ",\"" + std::string(madeKey) +
           "\":" + std::to_string(made.time_since_epoch().count()) + "}";
}

bool HistoryJournal::recordCleanup(const DeletionReport& sofar) {
    if (sofar.records.empty()) return true;
    return append(runLine(cleanupKey, sofar, sofar.records.back()));
}

bool HistoryJournal::noteMove(const DeletionReport& sofar, const DeletionRecord& pending) {
    return append(runLine(movingKey, sofar, pending));
}

RunRecord HistoryJournal::forRun(const std::shared_ptr<HistoryJournal>& journal) {
    return {[journal](const DeletionReport& sofar, const DeletionRecord& pending) {
                return journal->noteMove(sofar, pending);
            },
            [journal](const DeletionReport& sofar) { return journal->recordCleanup(sofar); },
            [journal] { return journal->failure(); }};
}

void HistoryJournal::write(const HistoryWrite& write) {
    const std::string line = write.json();
    const auto* copy = std::get_if<HistoryWrite::Report>(&write.change);
    if (line.size() <= JournalLines::longestLine || !copy || copy->report.records.size() < 2) {
        append(line);
        return;
    }
    // In parts of a few records each; in more parts while one is still too long.
    const std::vector<DeletionRecord>& records = copy->report.records;
    for (size_t wanted = 2 * line.size() / JournalLines::longestLine + 1;; wanted *= 2) {
        const size_t each = (records.size() + wanted - 1) / wanted;
        const size_t parts = (records.size() + each - 1) / each;
        std::vector<std::string> lines;
        for (size_t first = 0; first < records.size(); first += each) {
            HistoryWrite part = write;
            std::get<HistoryWrite::Report>(part.change)
                .report.records.assign(records.begin() + std::ptrdiff_t(first),
                                       records.begin() +
                                           std::ptrdiff_t(std::min(records.size(), first + each)));
            lines.push_back("{\"" + std::string(partKey) + "\":" + std::to_string(lines.size()) + ",\"" +
                            std::string(partsKey) + "\":" + std::to_string(parts) + ",\"" +
                            std::string(writeKey) + "\":" + part.json() + "}");
        }
        const auto tooLong = [](const std::string& part) { return part.size() > JournalLines::longestLine; };
        if (each > 1 && std::ranges::any_of(lines, tooLong)) continue;
        for (const std::string& part : lines)
            if (!append(part)) return;
        return;
    }
}

void HistoryJournal::noteErase(Date erasedAt) {
    const std::lock_guard guard(lock_);
    erasedAt_ = erasedAt;
}

std::optional<Date> HistoryJournal::erasedAt() const {
    const std::lock_guard guard(lock_);
    return erasedAt_;
}

bool HistoryJournal::append(const std::string& line) {
    const std::lock_guard guard(lock_);
    if (fd_ < 0 && !open()) return false;
    struct stat before {};
    if (::fstat(fd_, &before) != 0) {
        failure_ = failureText(errno);
        return false;
    }
    // After an append that could not be cut back, this one starts a line of its own.
    if (const int error = options_.write(fd_, (torn_ ? "\n" : "") + line + "\n"); error != 0) {
        failure_ = failureText(error);
        // Part of the line may be written (a full disk): cut back to the whole lines, or the
        // next entry would be glued to the torn one and lost with it.
        if (::ftruncate(fd_, before.st_size) != 0) torn_ = true;
        return false;
    }
    torn_ = false;
    failure_.reset();
    dirty_ = true;
    wake_.notify_all();
    return true;
}

bool HistoryJournal::open() {
    // Made under a name no reader takes for a journal, locked, then named: a starting instance
    // never finds it unlocked.
    const std::string name = namePrefix(historyPath_) + DeletionReport::newId() + std::string(nameSuffix);
    const std::string making = name + "-new";
    const int fd = ::open(making.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure_ = failureText(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.c_str(), name.c_str()) != 0) {
        failure_ = failureText(errno);
        ::unlink(making.c_str());
        ::close(fd);
        return false;
    }
    syncFolder(name);
    fd_ = fd;
    path_ = name;
    if (!flusher_.joinable()) flusher_ = std::thread([this] { flushLoop(); });
    return true;
}

void HistoryJournal::flushLoop() {
    std::unique_lock guard(lock_);
    while (true) {
        wake_.wait(guard, [this] { return stopping_ || dirty_; });
        if (stopping_) return; // the destructor flushes the rest
        // Under the lock: `remove` may not close the file meanwhile. An append waits for one
        // flush a second at most.
        if (fd_ >= 0) options_.sync(fd_);
        dirty_ = false;
        options_.rest(wake_, guard, options_.syncInterval, [this] { return stopping_; });
    }
}

void HistoryJournal::discard() {
    const std::lock_guard guard(lock_);
    if (fd_ < 0) return;
    if (::ftruncate(fd_, 0) != 0) {
        failure_ = failureText(errno);
        return;
    }
    torn_ = false;
    dirty_ = true;
    wake_.notify_all();
}

void HistoryJournal::remove() {
    const std::lock_guard guard(lock_);
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
    dirty_ = false;
    torn_ = false;
}

std::optional<std::string> HistoryJournal::failure() const {
    const std::lock_guard guard(lock_);
    return failure_;
}

std::string HistoryJournal::path() const {
    const std::lock_guard guard(lock_);
    return path_;
}

/// Gathers a journal's lines, one at a time, into its contents.
class HistoryJournal::Reading {
public:
    explicit Reading(std::optional<Date> erasedAt) : erasedAt_(erasedAt) {}

    void line(std::string_view entry) {
        if (entry.empty()) return;
        std::optional<HistoryWrite> write;
        std::string_view key;
        // Deeper than anything written here: parsed, it would be copied and written again
        // level by level, and a deep enough line overflows the stack.
        if (jsonNestingWithin(entry, HistoryWrite::nestingLimit)) {
            const Json line = Json::parse(entry, nullptr, false);
            for (const std::string_view kind : {cleanupKey, movingKey, partKey})
                if (line.is_object() && line.contains(kind)) key = kind;
            if (key == partKey) return part(line);
            write = key.empty() ? HistoryWrite::fromJson(entry) : cleanupOf(line, key);
        }
        if (!write) return unread();
        if (key.empty()) return land(std::move(*write));
        if (erasedAt_ && write->made < *erasedAt_) return;
        DeletionReport& line = std::get<HistoryWrite::Report>(write->change).report;
        DeletionRecord record = std::move(line.records.front());
        const Date finished = line.finished;
        const auto [run, first] = runs_.try_emplace(line.id, Run{contents_.writes.size(), {}});
        if (first) contents_.writes.push_back(std::move(*write));
        DeletionReport& report =
            std::get<HistoryWrite::Report>(contents_.writes[run->second.write].change).report;
        std::optional<size_t>& noted = run->second.noted;
        if (first) {
            report.records.front() = record;
        } else if (key == cleanupKey && noted && report.records[*noted].path == record.path) {
            // The record of the item last noted takes the note's place.
            report.records[*noted] = std::move(record);
            noted.reset();
        } else {
            report.records.push_back(std::move(record));
        }
        if (key == movingKey) {
            if (noted) contents_.unsettled.push_back({run->second.write, *noted});
            noted = report.records.size() - 1;
        }
        report.finished = finished;
    }
    void unread() { ++contents_.unreadLines; }

    /// A part of a report's copy (`write`): the copy lands once its last part is read after all
    /// the others, in order; a copy missing a part lands nothing (a part is the damaged line).
    void part(const Json& line) {
        const auto at = line.find(partKey);
        const auto of = line.find(partsKey);
        const auto inner = line.find(writeKey);
        std::optional<HistoryWrite> write;
        if (line.size() == 3 && at != line.end() && at->is_number_unsigned() && of != line.end() &&
            of->is_number_unsigned() && inner != line.end() && at->get<uint64_t>() < of->get<uint64_t>())
            write = HistoryWrite::fromJson(inner->dump());
        auto* copy = write ? std::get_if<HistoryWrite::Report>(&write->change) : nullptr;
        if (!copy) return unread();
        const uint64_t index = at->get<uint64_t>();
        const uint64_t count = of->get<uint64_t>();
        const bool follows =
            gathering_ && index == gathering_->next && count == gathering_->count &&
            gathering_->write.made == write->made &&
            std::get<HistoryWrite::Report>(gathering_->write.change).report.id == copy->report.id;
        if (index == 0) {
            gathering_ = Gathering{std::move(*write), 1, count};
        } else if (follows) {
            std::vector<DeletionRecord>& records =
                std::get<HistoryWrite::Report>(gathering_->write.change).report.records;
            std::ranges::move(copy->report.records, std::back_inserter(records));
            ++gathering_->next;
        } else {
            gathering_.reset();
            return;
        }
        if (gathering_->next < gathering_->count) return;
        land(std::move(gathering_->write));
        gathering_.reset();
    }

    void land(HistoryWrite write) {
        if (!erasedAt_ || write.made >= *erasedAt_) contents_.writes.push_back(std::move(write));
    }

    Contents finish() {
        for (const auto& [id, run] : runs_)
            if (run.noted) contents_.unsettled.push_back({run.write, *run.noted});
        return std::move(contents_);
    }

private:
    struct Run {
        size_t write;                ///< its report in `contents_.writes`
        std::optional<size_t> noted; ///< the record of its last note, while no record followed it
    };
    /// A report's copy whose parts are being read.
    struct Gathering {
        HistoryWrite write;
        uint64_t next;  ///< the part expected next
        uint64_t count; ///< of parts
    };
    const std::optional<Date> erasedAt_;
    Contents contents_;
    std::optional<Gathering> gathering_;
    std::map<std::string, Run> runs_; // by the run's id
};

HistoryJournal::Contents HistoryJournal::read(std::string_view text, std::optional<Date> erasedAt) {
    Reading reading(erasedAt);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view entry = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A line without its end was cut short as it was written.
        if (end == std::string_view::npos || entry.size() > JournalLines::longestLine)
            reading.unread();
        else
            reading.line(entry);
    }
    return reading.finish();
}

HistoryJournal::Contents HistoryJournal::read(int fd, std::optional<Date> erasedAt) {
    Reading reading(erasedAt);
    JournalLines::forEach(
        fd, [&](std::string_view entry) { reading.line(entry); }, [&] { reading.unread(); });
    return reading.finish();
}

} // namespace pelx
