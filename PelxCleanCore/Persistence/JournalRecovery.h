#pragma once

#include <set>
#include <string>
#include <vector>

#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

class HistoryStore;

/// Lands in the history what the journals of ended sessions hold (`HistoryJournal`): at start,
/// before any write of the session (the model queues it first among them).
namespace JournalRecovery {

/// A Trash whose noted moves wait, and how many items they are.
struct WaitingTrash {
    std::string trash; ///< the Trash folder, as the notes name it
    long long items = 0;
    /// A disk of its kind is mounted that cannot be recognised for certain as its disk, rather
    /// than none read (`Trash::Settlement::unrecognised`).
    bool unrecognised = false;

    friend bool operator==(const WaitingTrash&, const WaitingTrash&) = default;
};

struct Outcome {
    int journals = 0; ///< journals landed and removed
    /// The history writes and settled records those journals landed: none when they only carried
    /// waiting notes over to the next journal, so that what History shows is unchanged.
    long long landed = 0;
    /// What could not be landed, one localised sentence each: lines of a journal that could not
    /// be read (every other line is landed), a journal the history refused (kept for the next
    /// start), then, in one sentence however many there are, what is named like a journal but is
    /// not a regular file (left alone). Paths are shown with "~" for the home.
    std::vector<std::string> problems;
    /// Each Trash whose noted moves could not be settled (kept for a later start), in the order
    /// met; `waitingMessage` says them.
    std::vector<WaitingTrash> waiting;
    /// Notes kept, not said to wait: their records landed as not settled when the user stopped
    /// waiting for their disk, and are corrected once their Trash can be read.
    long long quietlyWaiting = 0;
};

/// Lands every journal beside `historyPath` that no running instance holds, oldest first by its
/// last change (then by name), each in one transaction: its writes in order, once each (a journal
/// landed before a crash that kept its file is not landed twice), leaving out what was made
/// before the history's last erase; then removes it. A move a journal noted with no record after
/// it is settled from the Trash first (`Trash::settleMove`, its reads asked through a
/// `PlaceResolver` made of `places`, before the transaction opens, so that a Trash that does not
/// answer holds neither the start nor the history): recorded as moved when the Trash holds the
/// item, dropped when the Trash was read and does not, its Trash entry gone. The mounts of every
/// Trash that any journal's notes wait on are asked at once before the first journal is settled,
/// so that silent disks cost one time-out in all (each journal is read for its Trashes, then again
/// to land it; a lone journal only to land it), unless `askAhead` is false: where `places` asks
/// nothing that may hang (the start), each journal's Trashes are asked only as it lands. A
/// note whose Trash could not be read is written, with the record it would land, to one new
/// journal (one for every journal landed here) before its own journal goes, and taken out of it
/// again when that journal does not land here; a later start settles it the same way: a record
/// that then lands joins its run's stored report. A note whose Trash is in `givenUp` (the user
/// stopped waiting for it) lands its record, said not to be settled, and is kept too, marked so:
/// a later start that can read its Trash replaces that stored record (moved, or never moved: not
/// moved, its empty Trash entry gone), unless it was put back since; until then it is kept
/// quietly (`Outcome::quietlyWaiting`). Journals a live instance holds are left alone.
/// A journal is read a line at a time, whatever its size, and only one is held at a time. Waits
/// for nothing but the store and the time-out of `places`: a FIFO bearing a journal's name is not
/// read. Blocks on the store; any thread.
Outcome recover(HistoryStore& store, const std::string& historyPath,
                const platform::PlaceResolver::Sources& places = {},
                const std::set<std::string>& givenUp = {}, bool askAhead = true);

/// One localised sentence for each Trash whose noted moves wait, with its own count. Any thread.
std::string waitingMessage(const std::vector<WaitingTrash>& trashes);

} // namespace JournalRecovery

} // namespace pelx
