#include "Persistence/JournalRecovery.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "Persistence/ChangeClock.h"
#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Trash/Trash.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx::JournalRecovery {

namespace {

/// The history's note that a journal has landed, stored with its writes, so that a journal whose
/// file outlived its landing (a crash just after) is not landed twice.
constexpr std::string_view landedKind = "landedJournal";

/// An ended session's journal, locked for as long as this lives.
class Abandoned {
public:
    /// Takes the journal at `path` when it is a regular file no running instance holds.
    explicit Abandoned(std::string path) : path_(std::move(path)) {
        struct stat opened {
        }, named{};
        // Anything else is never opened: opening a device may act on it. Should one take the
        // name meanwhile, the open does not block (a FIFO waits for a writer that never comes)
        // and the check after it turns it away.
        if (::lstat(path_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
            notFile_ = true;
            return;
        }
        fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0) {
            notFile_ = errno == ELOOP;
            return;
        }
        if (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            notFile_ = true;
            close();
            return;
        }
        // Locked but gone or replaced: its owner removed it between the open and the lock.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::lstat(path_.c_str(), &named) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
            close();
    }
    ~Abandoned() { close(); }
    Abandoned(const Abandoned&) = delete;
    Abandoned& operator=(const Abandoned&) = delete;

    [[nodiscard]] bool taken() const { return fd_ >= 0; }
    /// True when what bears a journal's name is not a regular file (a FIFO, a folder, a link).
    [[nodiscard]] bool notFile() const { return notFile_; }

    /// What the journal holds (`HistoryJournal::read`), read from the file a line at a time.
    [[nodiscard]] HistoryJournal::Contents contents(std::optional<Date> erasedAt) const {
        return HistoryJournal::read(fd_, erasedAt);
    }

    /// Removed while still locked, so no other instance lands it meanwhile.
    void remove() const { ::unlink(path_.c_str()); }

private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string path_;
    int fd_ = -1;
    bool notFile_ = false;
};

/// The journals beside `historyPath`, oldest first by their last change (then by name), so that
/// of two sessions' writes of one thing the newer lands last and stays.
std::vector<std::string> journalsBeside(const std::string& historyPath) {
    const std::string prefix = HistoryJournal::namePrefix(historyPath);
    const std::filesystem::path folder = std::filesystem::path(historyPath).parent_path();
    std::vector<std::pair<std::timespec, std::string>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string path = entry.path().string();
        struct stat status {};
        if (!path.starts_with(prefix) || !path.ends_with(HistoryJournal::nameSuffix)) continue;
        // One gone meanwhile sorts first and is passed over when it cannot be opened.
        if (::lstat(path.c_str(), &status) != 0) status = {};
        found.emplace_back(status.st_mtim, std::move(path));
    }
    std::ranges::sort(found, [](const auto& a, const auto& b) {
        return std::tie(a.first.tv_sec, a.first.tv_nsec, a.second) <
               std::tie(b.first.tv_sec, b.first.tv_nsec, b.second);
    });
    std::vector<std::string> paths;
    for (auto& [changed, path] : found) paths.push_back(std::move(path));
    return paths;
}

std::string landedMark(const std::string& name) { return "\"" + name + "\""; }

/// A noted move: its run, its item and its slot.
using NoteKey = std::tuple<std::string, std::string, std::string>;
/// What the Trash said of each noted move.
using Settlements = std::map<NoteKey, Trash::Settlement>;

DeletionReport& reportOf(HistoryJournal::Contents& contents, size_t write) {
    return std::get<HistoryWrite::Report>(contents.writes[write].change).report;
}

/// The key of a noted move; nothing for a note that names no slot, which no move could follow.
std::optional<NoteKey> keyOf(const DeletionReport& report, const DeletionRecord& record) {
    if (!record.trashPath || !record.trashIdentity) return std::nullopt;
    return NoteKey{report.id, record.path, *record.trashPath};
}

/// Reads the Trash of every move the journal noted and recorded nothing after, through `places`.
/// Done before the history's transaction opens, so that a slow Trash never holds the history.
Settlements settleNotes(HistoryJournal::Contents& contents, platform::PlaceResolver& places) {
    Settlements settled;
    // Every Trash's mount asked at once: silent ones cost one time-out, not one each.
    std::vector<std::string> trashes;
    for (const HistoryJournal::UnsettledMove& move : contents.unsettled)
        if (const DeletionRecord& record = reportOf(contents, move.write).records[move.record];
            record.trashPath)
            trashes.push_back(parentPath(parentPath(*record.trashPath)));
    places.askAtOnce(trashes);
    for (const HistoryJournal::UnsettledMove& move : contents.unsettled) {
        const DeletionReport& report = reportOf(contents, move.write);
        const DeletionRecord& record = report.records[move.record];
        if (const std::optional<NoteKey> key = keyOf(report, record); key && !settled.contains(*key))
            settled.emplace(
                *key, Trash::settleMove({*record.trashPath, record.path, *record.trashIdentity, move.volume},
                                        places));
    }
    return settled;
}

/// A note whose Trash could not be read: its run with the noted record alone, as it would land.
struct WaitingNote {
    DeletionReport run;
    std::optional<TrashVolume> volume;
};

/// What settling leaves: the notes that wait, and the records found moved, by run.
struct Settled {
    std::vector<WaitingNote> waiting;
    std::map<std::string, std::vector<DeletionRecord>> moved;
};

/// The Trash folder of a noted slot ("<trash>/files/<slot>").
std::string trashOf(const DeletionRecord& record) { return parentPath(parentPath(*record.trashPath)); }

/// Gives each noted move what the Trash said of it: a moved item keeps its record (with the file
/// as it lies in the Trash; one the Trash no longer holds with a detail saying so), one that never
/// moved loses it, and one whose Trash could not be read (or that was not asked) leaves the
/// journal's writes for a note of its own, unless its Trash is in `givenUp`: then its record lands
/// with a detail saying it was not settled. A run left with no record lands nothing.
Settled applySettlements(HistoryJournal::Contents& contents, const Settlements& settlements,
                         const std::set<std::string>& givenUp) {
    Settled settled;
    std::vector<std::vector<size_t>> dropped(contents.writes.size());
    for (const HistoryJournal::UnsettledMove& move : contents.unsettled) {
        DeletionReport& report = reportOf(contents, move.write);
        DeletionRecord& record = report.records[move.record];
        const std::optional<NoteKey> key = keyOf(report, record);
        const auto found = key ? settlements.find(*key) : settlements.end();
        const Trash::Settlement::Kind kind = !key ? Trash::Settlement::Kind::neverMoved
                                             : found == settlements.end() ? Trash::Settlement::Kind::waiting
                                                                          : found->second.kind;
        if (kind == Trash::Settlement::Kind::waiting && givenUp.contains(trashOf(record))) {
            record.detail =
                L("Not settled: whether it went to the Trash %@ could not be read, and waiting for "
                  "its disk was stopped.",
                  abbreviatingHome(trashOf(record)));
            settled.moved[report.id].push_back(record);
            continue;
        }
        if (kind == Trash::Settlement::Kind::moved || kind == Trash::Settlement::Kind::notFound) {
            record.trashIdentity = found->second.trashed;
            if (kind == Trash::Settlement::Kind::notFound)
                record.detail = L("Not found in the Trash: the Trash %@ it went to is gone.",
                                  abbreviatingHome(trashOf(record)));
            settled.moved[report.id].push_back(record);
            continue;
        }
        if (kind == Trash::Settlement::Kind::waiting) {
            DeletionReport run = report;
            run.records = {record};
            settled.waiting.push_back({std::move(run), move.volume});
        }
        dropped[move.write].push_back(move.record);
    }
    std::vector<HistoryWrite> writes;
    for (size_t i = 0; i < contents.writes.size(); ++i) {
        if (!dropped[i].empty()) {
            std::vector<DeletionRecord>& records = reportOf(contents, i).records;
            std::ranges::sort(dropped[i], std::greater());
            for (const size_t record : dropped[i]) records.erase(records.begin() + std::ptrdiff_t(record));
            if (records.empty()) continue;
        }
        writes.push_back(std::move(contents.writes[i]));
    }
    contents.writes = std::move(writes);
    contents.unsettled.clear();
    return settled;
}

/// Adds each record found moved to its run's stored report when that has no record of its item:
/// a note that waited lands after the rest of its run. Run in the landing's transaction.
bool keepMoved(HistoryStore& store, const std::map<std::string, std::vector<DeletionRecord>>& moved) {
    for (const auto& [id, records] : moved) {
        std::optional<DeletionReport> stored = store.report(id);
        if (!stored) continue; // not landed: made before an erase
        bool added = false;
        for (const DeletionRecord& record : records) {
            if (std::ranges::any_of(stored->records,
                                    [&](const DeletionRecord& kept) { return kept.path == record.path; }))
                continue;
            stored->records.push_back(record);
            added = true;
        }
        if (added && !store.save(*stored)) return false;
    }
    return true;
}

/// Appends the waiting notes to `kept`; false when one could not be written.
bool noteWaiting(HistoryJournal& kept, const std::vector<WaitingNote>& notes) {
    return std::ranges::all_of(notes, [&](const WaitingNote& note) {
        return kept.noteMove(note.run, note.run.records.front(), note.volume);
    });
}

/// Writes the waiting notes to a new journal, to be settled by a later start as this one was,
/// stamped by `clock` (after the erase mark, so that the later start keeps them); nothing when one
/// could not be written (the new journal is gone again).
std::unique_ptr<HistoryJournal> keepWaiting(const std::string& historyPath,
                                            const std::vector<WaitingNote>& notes,
                                            const std::shared_ptr<ChangeClock>& clock) {
    auto kept = std::make_unique<HistoryJournal>(historyPath, HistoryJournal::Options{.clock = clock});
    if (noteWaiting(*kept, notes)) return kept;
    kept->remove();
    return nullptr;
}

/// Each Trash the waiting notes name, with how many items wait for it, in the order first met.
std::vector<WaitingTrash> waitingTrashes(const std::vector<WaitingNote>& notes) {
    std::vector<WaitingTrash> trashes;
    std::set<std::tuple<std::string, std::string, std::string>> counted;
    for (const WaitingNote& note : notes) {
        const DeletionRecord& record = note.run.records.front();
        const std::string trash = trashOf(record);
        if (!counted.emplace(trash, note.run.id, record.path).second) continue;
        auto found = std::ranges::find(trashes, trash, &WaitingTrash::trash);
        if (found == trashes.end()) found = trashes.insert(trashes.end(), {trash, 0});
        ++found->items;
    }
    return trashes;
}

/// How many odd things bearing a journal's name a message names; the rest are counted.
constexpr size_t namedOddities = 3;

/// The message on what bears a journal's name and is not a file: one, named, or how many, with
/// the first few named.
std::string odditiesMessage(const std::vector<std::string>& paths) {
    if (paths.size() == 1)
        return L("%@ is named like the record of an earlier session but is not a file. It was left alone.",
                 abbreviatingHome(paths.front()));
    std::string named;
    for (size_t i = 0; i < std::min(paths.size(), namedOddities); ++i)
        named += (named.empty() ? "" : ", ") + abbreviatingHome(paths[i]);
    if (paths.size() > namedOddities) named += ", …";
    return L("%lld items are named like records of earlier sessions but are not files (%@). They were "
             "left alone.",
             static_cast<long long>(paths.size()), named);
}

} // namespace

Outcome recover(HistoryStore& store, const std::string& historyPath,
                const platform::PlaceResolver::Sources& places, const std::set<std::string>& givenUp) {
    Outcome outcome;
    if (store.writeRefusal()) return outcome;
    platform::PlaceResolver resolver(places);
    std::vector<std::string> oddities;
    std::vector<WaitingNote> waiting;
    const std::string refused =
        L("The record of an earlier session could not be stored in the history yet (the "
          "file is in use or the disk is full). It is kept and tried again at the next start.");
    for (const std::string& path : journalsBeside(historyPath)) {
        const Abandoned journal(path);
        if (journal.notFile()) oddities.push_back(path);
        if (!journal.taken()) continue;
        const std::string name = std::filesystem::path(path).filename().string();
        // The Trash is read before the history's transaction opens, against the erase known now.
        const std::optional<Date> erased = store.erasedAt();
        HistoryJournal::Contents contents = journal.contents(erased);
        const Settlements settlements = settleNotes(contents, resolver);
        Settled settled = applySettlements(contents, settlements, givenUp);
        // Kept in a new journal before this one goes, so that no note is forgotten.
        const auto clock = std::make_shared<ChangeClock>();
        clock->observe(erased);
        std::unique_ptr<HistoryJournal> kept;
        if (!settled.waiting.empty() && !(kept = keepWaiting(historyPath, settled.waiting, clock))) {
            outcome.problems.push_back(refused);
            continue;
        }
        bool before = false;
        const bool landed = store.transaction([&] {
            const std::vector<std::string> marks = store.documentJson(landedKind);
            if (std::ranges::find(marks, landedMark(name)) != marks.end()) return before = true;
            // An erase came since the reading: read again, so that nothing made before it lands.
            if (const std::optional<Date> now = store.erasedAt(); now != erased) {
                contents = journal.contents(now);
                settled = applySettlements(contents, settlements, givenUp);
                // The notes kept for later lose what it erased.
                if (kept) {
                    kept->discard();
                    clock->observe(now);
                    if (!noteWaiting(*kept, settled.waiting)) return false;
                    if (settled.waiting.empty()) {
                        kept->remove();
                        kept.reset();
                    }
                }
            }
            return std::ranges::all_of(contents.writes,
                                       [&](const HistoryWrite& write) { return write.apply(store); }) &&
                   keepMoved(store, settled.moved) &&
                   store.saveDocumentJson(landedMark(name), landedKind, name);
        });
        // The waiting notes stay in their new journal only beside a landing of this one.
        if (kept && (!landed || before)) kept->remove();
        kept.reset();
        if (!landed) {
            outcome.problems.push_back(refused);
            continue;
        }
        if (!before) std::ranges::move(settled.waiting, std::back_inserter(waiting));
        if (!before && contents.unreadLines > 0)
            outcome.problems.push_back(L("Lines of the record of an earlier session (%@) that could not be "
                                         "read: %lld. Every other line was stored.",
                                         abbreviatingHome(path), contents.unreadLines));
        journal.remove();
        store.deleteDocument(landedKind, name);
        ++outcome.journals;
    }
    outcome.waiting = waitingTrashes(waiting);
    if (!oddities.empty()) outcome.problems.push_back(odditiesMessage(oddities));
    return outcome;
}

std::string waitingMessage(const std::vector<WaitingTrash>& trashes) {
    std::string message;
    for (const WaitingTrash& trash : trashes)
        message +=
            (message.empty() ? "" : " ") +
            L("The Trash %@ cannot be read now (its disk is away, does not answer or refuses the reading). "
              "An earlier session ended while moving items there (%lld): whether they went is settled at "
              "a later start, and their records are kept until then.",
              abbreviatingHome(trash.trash), trash.items);
    return message;
}

} // namespace pelx::JournalRecovery
