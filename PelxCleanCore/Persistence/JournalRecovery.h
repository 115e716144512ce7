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
    /// What could not be landed, one localised sentence each: a journal cut short or of garbage
    /// (what came before is landed), a journal the history refused (kept for the next start).
    std::vector<std::string> problems;
};

/// Lands every journal beside `historyPath` that no running instance holds, each in one
/// transaction: its writes in order, once each (a journal landed before a crash that kept its
/// file is not landed twice), then removes it. Journals a live instance holds are left alone.
/// Blocks on the store; any thread.
Outcome recover(HistoryStore& store, const std::string& historyPath);

} // namespace JournalRecovery

} // namespace pelx
