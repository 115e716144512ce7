/*
 * Turns cleanup records, move notes and history writes into JSON lines and appends them to one
 * locked file, which a background thread flushes to the disk. The writers build their line first
 * and then go through `append`, which opens the file when there is none, writes under `lock_`,
 * sets `dirty_` and wakes `flushLoop`. `discard`, `cutBack` and `remove` take back what was
 * appended under the same lock, which also guards the descriptor, the path and the failure text.
 */
#include "Persistence/HistoryJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Persistence/JournalLines.h"
#include "Platform/Files/WholeWrite.h"
#include "Platform/Volumes/DiskUuid.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// Makes a file's new name survive a power loss.
void syncFolder(const std::string& path) {
    // A rename lives in the folder, so flushing the file alone would not keep its name. Failures
    // are ignored here: the journal is usable without this flush.
    const int folder =
        ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
}

std::string failureText(int error) {
    return L("The record of this session cannot be kept: %@.", std::string(std::strerror(error)));
}

// Fills each function left empty, so the rest of the class calls them without checking.
HistoryJournal::Options withSystemDefaults(HistoryJournal::Options options) {
    if (!options.sync) options.sync = [](int fd) { return ::fdatasync(fd); };
    if (!options.write) options.write = writeWhole;
    if (!options.clock) options.clock = std::make_shared<ChangeClock>();
    if (!options.rest)
        options.rest = [](std::condition_variable& wake, std::unique_lock<std::mutex>& guard,
                          std::chrono::milliseconds interval, const std::function<bool()>& stopping) {
            // An append during the rest also notifies `wake`, but the predicate is still false
            // then, so the wait goes on until the interval ends or the journal stops.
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
        // Set under the lock, or the flusher could test its condition, miss the notification and
        // sleep on while `join` waits for it.
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (flusher_.joinable()) flusher_.join();
    if (fd_ < 0) return;
    // The flusher has ended by now, so `fd_` and `dirty_` are read without the lock.
    if (dirty_) options_.sync(fd_);
    ::close(fd_);
}

std::string HistoryJournal::namePrefix(const std::string& historyPath) { return historyPath + "."; }

// Each line carries a whole report with a single record, so it can be read without the lines
// before it. `extra` is pasted in as raw JSON and must begin with its own comma.
std::string HistoryJournal::runLine(std::string_view key, const DeletionReport& sofar,
                                    const DeletionRecord& record, const std::string& extra) const {
    const Date made = options_.clock->stamp();
    DeletionReport last;
    last.id = sofar.id;
    last.started = sofar.started;
    // Shown with the report: the wall clock's, whatever the stamp.
    last.finished = std::chrono::time_point_cast<std::chrono::microseconds>(options_.clock->wallNow());
    last.mode = sofar.mode;
    last.records = {record};
    last.cancelled = true;
    last.freeBefore = sofar.freeBefore;
    return "{\"" + std::string(key) + "\":" + last.json() + extra + ",\"" + std::string(madeKey) +
           "\":" + std::to_string(made.time_since_epoch().count()) + "}";
}

bool HistoryJournal::recordCleanup(const DeletionReport& sofar) {
    if (sofar.records.empty()) return true;
    // Takes just the last record, so it has to be called after every finished item; a record
    // passed over is not written by a later call.
    return append(runLine(cleanupKey, sofar, sofar.records.back()));
}

bool HistoryJournal::noteMove(const DeletionReport& sofar, const DeletionRecord& pending,
                              const std::optional<TrashVolume>& volume, bool givenUp) {
    std::string trash;
    if (volume)
        trash = ",\"" + std::string(trashKey) + "\":{\"device\":" + std::to_string(volume->device) +
                ",\"fileSystem\":" + std::to_string(volume->fileSystem) +
                ",\"type\":" + std::to_string(volume->type) +
                (volume->uuid && DiskUuid::isWellFormed(*volume->uuid) ? ",\"uuid\":\"" + *volume->uuid + "\""
                                                                       : std::string()) +
                "}";
    if (givenUp) trash += ",\"" + std::string(givenUpKey) + "\":true";
    return append(runLine(movingKey, sofar, pending, trash));
}

// The lambdas hold the shared pointer by value, which keeps the journal alive as long as the run
// record.
RunRecord HistoryJournal::forRun(const std::shared_ptr<HistoryJournal>& journal) {
    return {[journal](const DeletionReport& sofar, const DeletionRecord& pending, const TrashVolume& volume) {
                return journal->noteMove(sofar, pending, volume);
            },
            [journal](const DeletionReport& sofar) { return journal->recordCleanup(sofar); },
            [journal] { return journal->failure(); }};
}

void HistoryJournal::write(const HistoryWrite& write) {
    const std::string line = write.json();
    const auto* copy = std::get_if<HistoryWrite::Report>(&write.change);
    // The longer of the two lists limits how far the write can be divided. With fewer than two
    // pieces the line goes out whole, whatever its length.
    const size_t pieces = copy ? std::max(copy->report.records.size(), copy->changed.size()) : 0;
    if (line.size() <= JournalLines::longestLine || pieces < 2) {
        append(line);
        return;
    }
    // In parts, each with its share of the records and of the changed paths, so that no list is
    // repeated (thousands of put-backs would fill every part); in more parts while one is still
    // too long.
    HistoryWrite part = write;
    // A reference into `part`: what is put in `shell` below is what `part.json()` writes.
    auto& shell = std::get<HistoryWrite::Report>(part.change);
    shell.report.records.clear();
    shell.changed.clear();
    // Every part says when the report was made, whichever part holds a changed path.
    if (!copy->changed.empty()) shell.reportMade = copy->reportMade.value_or(write.made);
    // Cuts a list into `count` runs without gap or overlap: 10 entries in 3 parts give 0 to 3, 3
    // to 6 and 6 to 10. A list shorter than `count` gives some parts an empty run.
    const auto share = [](const auto& all, size_t index, size_t count) {
        return std::span(all).subspan(index * all.size() / count,
                                      (index + 1) * all.size() / count - index * all.size() / count);
    };
    for (size_t wanted = 2 * line.size() / JournalLines::longestLine + 1;; wanted *= 2) {
        const size_t parts = std::min(wanted, pieces);
        std::vector<std::string> lines;
        for (size_t index = 0; index < parts; ++index) {
            const auto records = share(copy->report.records, index, parts);
            const auto changed = share(copy->changed, index, parts);
            shell.report.records.assign(records.begin(), records.end());
            shell.changed.assign(changed.begin(), changed.end());
            lines.push_back("{\"" + std::string(partKey) + "\":" + std::to_string(index) + ",\"" +
                            std::string(partsKey) + "\":" + std::to_string(parts) + ",\"" +
                            std::string(writeKey) + "\":" + part.json() + "}");
        }
        const auto tooLong = [](const std::string& one) { return one.size() > JournalLines::longestLine; };
        // At one piece per part nothing is left to divide, so the lines are taken as they are and
        // the loop ends. Nothing has been appended before this point, so another round leaves no
        // stray parts.
        if (parts < pieces && std::ranges::any_of(lines, tooLong)) continue;
        for (const std::string& one : lines)
            if (!append(one)) return;
        return;
    }
}

bool HistoryJournal::append(const std::string& line) {
    const std::lock_guard guard(lock_);
    if (fd_ < 0 && !open()) return false;
    // The size before the write is where a failed append is cut back to.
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
        // After a successful cut `torn_` keeps its value, since an older torn piece may still end
        // the file.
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
    // O_APPEND makes each write go to the current end, so after a cut the next line follows the
    // kept ones instead of leaving a hole.
    const int fd = ::open(making.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure_ = failureText(errno);
        return false;
    }
    // The lock belongs to the open file, not its name, so it holds across the rename.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.c_str(), name.c_str()) != 0) {
        // The text is made before the clean-up calls, which may change `errno`.
        failure_ = failureText(errno);
        ::unlink(making.c_str());
        ::close(fd);
        return false;
    }
    syncFolder(name);
    fd_ = fd;
    path_ = name;
    // `remove` leaves the thread running, so a later file finds it already started.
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
        // The wait releases the lock, so appends go on meanwhile; what they add is flushed at the
        // top of the next round.
        options_.rest(wake_, guard, options_.syncInterval, [this] { return stopping_; });
    }
}

// Empties the file but keeps its name, descriptor and lock, unlike `remove`.
void HistoryJournal::discard() {
    const std::lock_guard guard(lock_);
    if (fd_ < 0) return;
    if (::ftruncate(fd_, 0) != 0) {
        failure_ = failureText(errno);
        return;
    }
    torn_ = false;
    // The cut itself has to reach the disk, or a power loss could bring the old lines back.
    dirty_ = true;
    wake_.notify_all();
}

std::optional<HistoryJournal::Mark> HistoryJournal::mark() const {
    const std::lock_guard guard(lock_);
    struct stat status {};
    // With no file yet the mark has size 0, which `cutBack` answers by removing whatever file was
    // made since.
    if (fd_ < 0) return Mark{};
    if (::fstat(fd_, &status) != 0) return std::nullopt;
    return Mark{status.st_size, torn_};
}

bool HistoryJournal::cutBack(const Mark& mark) {
    if (mark.size == 0) {
        // Called before the guard below because `remove` takes `lock_` itself, and a std::mutex
        // cannot be locked twice by one thread.
        remove();
        return true;
    }
    const std::lock_guard guard(lock_);
    if (fd_ < 0) return true;
    if (::ftruncate(fd_, mark.size) != 0) {
        failure_ = failureText(errno);
        return false;
    }
    // The file ends again as it did at the mark, torn piece included, so the next append knows
    // whether to begin with a line break.
    torn_ = mark.torn;
    dirty_ = true;
    wake_.notify_all();
    return true;
}

// The name goes before the close releases the lock, so no other instance can find this journal by
// name and unlocked.
void HistoryJournal::remove() {
    const std::lock_guard guard(lock_);
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    // Makes the next `append` open a new file.
    fd_ = -1;
    path_.clear();
    dirty_ = false;
    torn_ = false;
}

std::optional<std::string> HistoryJournal::failure() const {
    const std::lock_guard guard(lock_);
    // Returned as a copy, since an append on another thread may replace the text once the lock is
    // released.
    return failure_;
}

std::string HistoryJournal::path() const {
    const std::lock_guard guard(lock_);
    return path_;
}

} // namespace pelx
