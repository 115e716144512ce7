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

/// The Trash folder of a noted slot ("<trash>/files/<slot>").
std::string trashOf(const DeletionRecord& record) { return parentPath(parentPath(*record.trashPath)); }

/// The Trash of each move the journal noted and recorded nothing after, added to `trashes`.
void addNotedTrashes(HistoryJournal::Contents& contents, std::set<std::string>& trashes) {
    for (const HistoryJournal::UnsettledMove& move : contents.unsettled)
        if (const DeletionRecord& record = reportOf(contents, move.write).records[move.record];
            record.trashPath)
            trashes.insert(trashOf(record));
}

/// Asks at once the mounts of every Trash that the journals at `paths` wait on, so that silent
/// ones cost one time-out for them all rather than one for each journal. Each journal is read on
/// its own and let go again: only the Trash folders are held.
void askEveryNotedTrash(const std::vector<std::string>& paths, std::optional<Date> erased,
                        platform::PlaceResolver& places) {
    std::set<std::string> trashes;
    for (const std::string& path : paths) {
        const Abandoned journal(path);
        if (!journal.taken()) continue;
        HistoryJournal::Contents contents = journal.contents(erased);
        addNotedTrashes(contents, trashes);
    }
    places.askAtOnce({trashes.begin(), trashes.end()});
}

/// Reads the Trash of every move the journal noted and recorded nothing after, through `places`.
/// Done before the history's transaction opens, so that a slow Trash never holds the history.
Settlements settleNotes(HistoryJournal::Contents& contents, platform::PlaceResolver& places) {
    Settlements settled;
    // Every Trash's mount asked at once: silent ones cost one time-out, not one each.
    std::set<std::string> trashes;
    addNotedTrashes(contents, trashes);
    places.askAtOnce({trashes.begin(), trashes.end()});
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
    bool unrecognised = false; ///< a disk of its kind is there that cannot be proven either way
    bool givenUp = false;      ///< its record landed as not settled: kept quietly to correct it
};

/// What settling leaves: the notes that wait, the records found moved, and the records that
/// landed as not settled, corrected from their Trash, by run.
struct Settled {
    std::vector<WaitingNote> waiting;
    std::map<std::string, std::vector<DeletionRecord>> moved;
    std::map<std::string, std::vector<DeletionRecord>> corrected;
};

/// The record of a noted move `record` as its Trash settled it (`settlement`, not waiting): moved
/// (the file as it lies there; one the Trash no longer holds with a detail saying so), or never
/// moved: left where it was.
DeletionRecord settledRecord(DeletionRecord record, const Trash::Settlement& settlement,
                             const std::optional<TrashVolume>& volume) {
    if (settlement.kind == Trash::Settlement::Kind::neverMoved) {
        record.status = DeletionStatus::skipped;
        record.detail = L("Not moved: the cleanup ended before it went to the Trash.");
        record.trashPath.reset();
        record.trashIdentity.reset();
        record.trashVolume.reset();
        return record;
    }
    record.trashIdentity = settlement.trashed;
    record.trashVolume = volume;
    if (settlement.kind == Trash::Settlement::Kind::notFound)
        record.detail =
            L("Not found in the Trash: the Trash %@ it went to is gone.", abbreviatingHome(trashOf(record)));
    return record;
}

/// Gives each noted move what the Trash said of it: a moved item keeps its record (with the file
/// as it lies in the Trash; one the Trash no longer holds with a detail saying so), one that never
/// moved loses it, and one whose Trash could not be read (or that was not asked) leaves the
/// journal's writes for a note of its own, unless its Trash is in `givenUp`: then its record lands
/// with a detail saying it was not settled, and its note is kept, marked so. Such a note, read
/// again, lands nothing: its record is corrected once its Trash says, else it is kept again. A
/// run left with no record lands nothing.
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
        // Its record is stored, said not to be settled: the Trash now says what it becomes.
        if (move.givenUp) {
            if (kind == Trash::Settlement::Kind::waiting) {
                DeletionReport run = report;
                run.records = {record};
                settled.waiting.push_back({std::move(run), move.volume, false, true});
            } else if (key) {
                settled.corrected[report.id].push_back(settledRecord(record, found->second, move.volume));
            }
            dropped[move.write].push_back(move.record);
            continue;
        }
        if (kind == Trash::Settlement::Kind::waiting && givenUp.contains(trashOf(record))) {
            // Kept, so that its record is corrected once its Trash can be read.
            DeletionReport run = report;
            run.records = {record};
            settled.waiting.push_back({std::move(run), move.volume, false, true});
            record.detail =
                L("Not settled: whether it went to the Trash %@ could not be read, and waiting for "
                  "its disk was stopped.",
                  abbreviatingHome(trashOf(record)));
            record.trashVolume = move.volume;
            settled.moved[report.id].push_back(record);
            continue;
        }
        if (kind == Trash::Settlement::Kind::moved || kind == Trash::Settlement::Kind::notFound) {
            record = settledRecord(std::move(record), found->second, move.volume);
            settled.moved[report.id].push_back(record);
            continue;
        }
        if (kind == Trash::Settlement::Kind::waiting) {
            DeletionReport run = report;
            run.records = {record};
            settled.waiting.push_back(
                {std::move(run), move.volume, found != settlements.end() && found->second.unrecognised});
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

/// Puts in each run's stored report the records that landed as not settled, as their Trash has
/// now settled them (`corrected`), in place of the stored one: still recorded as moved and not
/// put back since. Run in the landing's transaction.
bool correctGivenUp(HistoryStore& store,
                    const std::map<std::string, std::vector<DeletionRecord>>& corrected) {
    for (const auto& [id, records] : corrected) {
        std::optional<DeletionReport> stored = store.report(id);
        if (!stored) continue; // erased since
        bool changed = false;
        for (const DeletionRecord& record : records) {
            const auto kept = std::ranges::find_if(stored->records, [&](const DeletionRecord& one) {
                return one.path == record.path && one.status == DeletionStatus::movedToTrash && !one.restored;
            });
            if (kept == stored->records.end()) continue;
            *kept = record;
            changed = true;
        }
        if (changed && !store.save(*stored)) return false;
    }
    return true;
}

/// Puts `notes` in `kept` after `mark`, in place of whatever followed it; false when that could not
/// be written (what followed `mark` is then gone, as far as the file can be cut back). Nothing can
/// follow a mark that could not be taken.
bool keepWaiting(HistoryJournal& kept, const std::optional<HistoryJournal::Mark>& mark,
                 const std::vector<WaitingNote>& notes) {
    if (!mark) return notes.empty();
    if (!kept.cutBack(*mark)) return false;
    for (const WaitingNote& note : notes)
        if (!kept.noteMove(note.run, note.run.records.front(), note.volume, note.givenUp)) {
            kept.cutBack(*mark);
            return false;
        }
    return true;
}

/// Each Trash the waiting notes name, with how many items wait for it, in the order first met.
std::vector<WaitingTrash> waitingTrashes(const std::vector<WaitingNote>& notes) {
    std::vector<WaitingTrash> trashes;
    std::set<std::tuple<std::string, std::string, std::string>> counted;
    for (const WaitingNote& note : notes) {
        // Its record has landed; it is settled quietly.
        if (note.givenUp) continue;
        const DeletionRecord& record = note.run.records.front();
        const std::string trash = trashOf(record);
        if (!counted.emplace(trash, note.run.id, record.path).second) continue;
        auto found = std::ranges::find(trashes, trash, &WaitingTrash::trash);
        if (found == trashes.end()) found = trashes.insert(trashes.end(), {trash, 0});
        ++found->items;
        found->unrecognised = found->unrecognised || note.unrecognised;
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
                const platform::PlaceResolver::Sources& places, const std::set<std::string>& givenUp,
                bool askAhead) {
    Outcome outcome;
    if (store.writeRefusal()) return outcome;
    platform::PlaceResolver resolver(places);
    std::vector<std::string> oddities;
    std::vector<WaitingNote> waiting;
    const std::string refused =
        L("The record of an earlier session could not be stored in the history yet (the "
          "file is in use or the disk is full). It is kept and tried again at the next start.");
    const std::vector<std::string> journals = journalsBeside(historyPath);
    // A lone journal's Trashes are asked at once as it is settled: it is not read twice for them.
    if (askAhead && journals.size() > 1) askEveryNotedTrash(journals, store.erasedAt(), resolver);
    // Every note that waits goes to one new journal, each journal's notes before that journal goes,
    // so that no note is forgotten; stamped after the erase mark, so that a later start keeps them.
    const auto clock = std::make_shared<ChangeClock>();
    HistoryJournal kept(historyPath, {.clock = clock});
    for (const std::string& path : journals) {
        const Abandoned journal(path);
        if (journal.notFile()) oddities.push_back(path);
        if (!journal.taken()) continue;
        const std::string name = std::filesystem::path(path).filename().string();
        // The Trash is read before the history's transaction opens, against the erase known now.
        const std::optional<Date> erased = store.erasedAt();
        HistoryJournal::Contents contents = journal.contents(erased);
        const Settlements settlements = settleNotes(contents, resolver);
        Settled settled = applySettlements(contents, settlements, givenUp);
        clock->observe(erased);
        const std::optional<HistoryJournal::Mark> mark = kept.mark();
        if (!settled.waiting.empty() && !keepWaiting(kept, mark, settled.waiting)) {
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
                clock->observe(now);
                if (!keepWaiting(kept, mark, settled.waiting)) return false;
            }
            return std::ranges::all_of(contents.writes,
                                       [&](const HistoryWrite& write) { return write.apply(store); }) &&
                   keepMoved(store, settled.moved) && correctGivenUp(store, settled.corrected) &&
                   store.saveDocumentJson(landedMark(name), landedKind, name);
        });
        // This journal's waiting notes stay only beside a landing of it. Should the file not be cut
        // back, they are kept twice, as a kill here would leave them: landing settles each once.
        if (mark && (!landed || before)) kept.cutBack(*mark);
        if (!landed) {
            outcome.problems.push_back(refused);
            continue;
        }
        if (!before) {
            outcome.landed += static_cast<long long>(contents.writes.size());
            for (const auto* settledRecords : {&settled.moved, &settled.corrected})
                for (const auto& [run, records] : *settledRecords)
                    outcome.landed += static_cast<long long>(records.size());
            std::ranges::move(settled.waiting, std::back_inserter(waiting));
        }
        if (!before && contents.unreadLines > 0)
            outcome.problems.push_back(L("Lines of the record of an earlier session (%@) that could not be "
                                         "read: %lld. Every other line was stored.",
                                         abbreviatingHome(path), contents.unreadLines));
        journal.remove();
        store.deleteDocument(landedKind, name);
        ++outcome.journals;
    }
    outcome.waiting = waitingTrashes(waiting);
    outcome.quietlyWaiting = std::ranges::count_if(waiting, &WaitingNote::givenUp);
    if (!oddities.empty()) outcome.problems.push_back(odditiesMessage(oddities));
    return outcome;
}

std::string waitingMessage(const std::vector<WaitingTrash>& trashes) {
    std::string message;
    for (const WaitingTrash& trash : trashes)
        message +=
            (message.empty() ? "" : " ") +
            (trash.unrecognised
                 ? L("The disk of the Trash %@ cannot be recognised for certain (it carries no UUID to tell "
                     "it by). An earlier session ended while moving items there (%lld): whether they went is "
                     "settled at a later start, and their records are kept until then.",
                     abbreviatingHome(trash.trash), trash.items)
                 : L("The Trash %@ cannot be read now (its disk is away, does not answer or refuses the "
                     "reading). An earlier session ended while moving items there (%lld): whether they went "
                     "is settled at a later start, and their records are kept until then.",
                     abbreviatingHome(trash.trash), trash.items));
    return message;
}

} // namespace pelx::JournalRecovery
