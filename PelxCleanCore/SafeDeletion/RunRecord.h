#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Trash/TrashVolume.h"
#include "SafeDeletion/DeletionReport.h"

namespace pelx {

/// Where a cleanup keeps its own record as it goes (the session's journal in the program), so
/// that nothing moves without it: the deletion engine notes each item before each Trash slot it
/// tries, with that slot and its file system, before anything of the slot is made, and keeps each
/// record once made. When a note or a
/// record cannot be written the run stops before its next item, and the item whose note failed
/// does not move. An empty record (no functions) keeps nothing and stops nothing.
///
/// Threading: the functions are called on the thread that runs the cleanup, one at a time.
struct RunRecord {
    /// Notes that the item of `pending` (its record once moved: in the Trash, with its Trash
    /// slot and the inode that moves there) is about to become the next record of `sofar`, in a
    /// Trash on `volume`. True when the note was written.
    std::function<bool(const DeletionReport& sofar, const DeletionRecord& pending, const TrashVolume& volume)>
        noteMove;
    /// Keeps the newest record of `sofar` (its last one). True when it was written.
    std::function<bool(const DeletionReport& sofar)> keep;
    /// Why the last note or record could not be written. Localised.
    std::function<std::optional<std::string>()> failure;

    /// The detail of the records of the items a stopped run leaves alone: why it stopped.
    [[nodiscard]] std::string stopText() const;
};

} // namespace pelx
