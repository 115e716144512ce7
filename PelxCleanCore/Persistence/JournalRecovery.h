#pragma once

#include <string>
#include <vector>

namespace pelx {

class HistoryStore;

/// Lands in the history what the journals of ended sessions hold (`HistoryJournal`): at start,
/// before the history is read.
namespace JournalRecovery {

struct Outcome {
    int journals = 0; ///< journals landed and removed
    /// What could not be landed, one localised sentence each: lines of a journal that could not
    /// be read (every other line is landed), a journal the history refused (kept for the next
    /// start), something named like a journal that is not a regular file (left alone).
    std::vector<std::string> problems;
};

/// Lands every journal beside `historyPath` that no running instance holds, oldest first by its
/// last change (then by name), each in one transaction: its writes in order, once each (a journal
/// landed before a crash that kept its file is not landed twice), leaving out what was made
/// before the history's last erase; then removes it. Journals a live instance holds are left
/// alone. Waits for nothing but the store: a FIFO bearing a journal's name is not read.
/// Blocks on the store; any thread.
Outcome recover(HistoryStore& store, const std::string& historyPath);

} // namespace JournalRecovery

} // namespace pelx
