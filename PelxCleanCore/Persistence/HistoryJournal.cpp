#include "Persistence/HistoryJournal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/JsonNesting.h"
#include "Platform/Files/WholeWrite.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

using Json = nlohmann::json;

constexpr std::string_view cleanupKey = "cleanup";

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

/// The run of a cleanup line, or nothing when the line is not one.
std::optional<HistoryWrite> cleanupOf(const Json& line) {
    const auto run = line.find(cleanupKey);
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

void HistoryJournal::recordCleanup(const DeletionReport& sofar) {
    if (sofar.records.empty()) return;
    const Date made = HistoryWrite::madeNow(erasedAt());
    DeletionReport last;
    last.id = sofar.id;
    last.started = sofar.started;
    last.finished = std::chrono::time_point_cast<std::chrono::microseconds>(made);
    last.mode = sofar.mode;
    last.records = {sofar.records.back()};
    last.cancelled = true;
    last.freeBefore = sofar.freeBefore;
    append("{\"" + std::string(cleanupKey) + "\":" + last.json() + ",\"" + std::string(madeKey) +
           "\":" + std::to_string(made.time_since_epoch().count()) + "}");
}

void HistoryJournal::write(const HistoryWrite& write) { append(write.json()); }

void HistoryJournal::noteErase(Date erasedAt) {
    const std::lock_guard guard(lock_);
    erasedAt_ = erasedAt;
}

std::optional<Date> HistoryJournal::erasedAt() const {
    const std::lock_guard guard(lock_);
    return erasedAt_;
}

void HistoryJournal::append(const std::string& line) {
    const std::lock_guard guard(lock_);
    if (fd_ < 0 && !open()) return;
    struct stat before {};
    if (::fstat(fd_, &before) != 0) {
        failure_ = failureText(errno);
        return;
    }
    // After an append that could not be cut back, this one starts a line of its own.
    if (const int error = options_.write(fd_, (torn_ ? "\n" : "") + line + "\n"); error != 0) {
        failure_ = failureText(error);
        // Part of the line may be written (a full disk): cut back to the whole lines, or the
        // next entry would be glued to the torn one and lost with it.
        if (::ftruncate(fd_, before.st_size) != 0) torn_ = true;
        return;
    }
    torn_ = false;
    failure_.reset();
    dirty_ = true;
    wake_.notify_all();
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

HistoryJournal::Contents HistoryJournal::read(std::string_view text, std::optional<Date> erasedAt) {
    Contents contents;
    std::map<std::string, size_t> runs; // a run's id -> its report's place in `writes`
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // A line without its end was cut short as it was written.
        const std::string_view entry = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::optional<HistoryWrite> write;
        bool cleanup = false;
        // Deeper than anything written here: parsed, it would be copied and written again
        // level by level, and a deep enough line overflows the stack.
        if (end != std::string_view::npos && jsonNestingWithin(entry, HistoryWrite::nestingLimit)) {
            const Json line = Json::parse(entry, nullptr, false);
            cleanup = line.is_object() && line.contains(cleanupKey);
            write = cleanup ? cleanupOf(line) : HistoryWrite::fromJson(entry);
        }
        if (!write) {
            ++contents.unreadLines;
            continue;
        }
        if (erasedAt && write->made < *erasedAt) continue;
        if (!cleanup) {
            contents.writes.push_back(std::move(*write));
            continue;
        }
        const DeletionReport& record = std::get<HistoryWrite::Report>(write->change).report;
        const auto [run, first] = runs.try_emplace(record.id, contents.writes.size());
        if (first) {
            contents.writes.push_back(std::move(*write));
        } else {
            DeletionReport& report =
                std::get<HistoryWrite::Report>(contents.writes[run->second].change).report;
            report.records.push_back(record.records.front());
            report.finished = record.finished;
        }
    }
    return contents;
}

} // namespace pelx
