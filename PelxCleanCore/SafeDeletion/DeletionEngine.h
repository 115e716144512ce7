#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>

#include "CleanupPlanner/CleanupAuthorization.h"
#include "CleanupPlanner/CleanupPlan.h"
#include "Platform/Trash/TrashError.h"
#include "SafeDeletion/DeletionEnvironment.h"
#include "SafeDeletion/DeletionMode.h"
#include "SafeDeletion/DeletionReport.h"
#include "SafeDeletion/MountGuard.h"
#include "SafeDeletion/RunRecord.h"
#include "SafeDeletion/SafetyPolicy.h"
#include "SafeDeletion/Trasher.h"
#include "Workers/WorkerStatus.h"

namespace pelx {

/// The only road by which the system removes anything. For every item of a confirmed plan,
/// immediately before touching it, it checks the confirmation, the high-risk acknowledgement,
/// the safety policy, that permanent removal stays inside a Trash, that the item on disk is the
/// one measured, that no application to quit first is running, for a duplicate the copy to keep
/// and, for a move to the Trash, that the item neither is nor holds a mount point (`MountGuard`,
/// over the mount table read once a run); only then does it hand the item to its trasher, which
/// moves it only if it is still the file that was checked. Every item gets exactly one record;
/// nothing is thrown.
///
/// Threads: `execute` runs on one thread; `cancel` and `completed` keep the worker contract of
/// Workers/WorkerStatus.h (any thread, any time, never waiting for an item). The cancel test
/// comes before every item. One engine serves one run: the cancel flag, once set, stays set, and
/// the done count is never reset.
class DeletionEngine {
public:
    /// `environment`: where the free space and the report's dates come from.
    DeletionEngine(SafetyPolicy policy, std::shared_ptr<Trasher> trasher,
                   DeletionEnvironment environment = DeletionEnvironment::system());

    /// How a run's policy and trasher are made where the run starts: making them reads the home's
    /// folders, which may lie on a disk that does not answer, so a run started from the main
    /// thread makes them on its own.
    struct Makers {
        std::function<SafetyPolicy()> policy;
        std::function<std::shared_ptr<Trasher>()> trasher;
    };
    /// The policy and the trasher made by `execute`, on its thread, before the first item.
    explicit DeletionEngine(Makers makers, DeletionEnvironment environment = DeletionEnvironment::system());

    /// Removes the plan's items in plan order as `mode` says and reports on each. Blocks until
    /// every item has its record. `runningBundleIDs`: identifiers of the applications running now.
    [[nodiscard]] DeletionReport execute(const CleanupPlan& plan, const CleanupAuthorization& authorization,
                                         DeletionMode mode, const std::set<std::string>& runningBundleIDs);

    /// Where the coming run keeps its record as it goes (see `RunRecord`): each item is noted
    /// there before it moves to the Trash and each record is kept once made, before the next item
    /// starts; when either cannot be written the run stops (as a cancel does) and says why in the
    /// records of the items it leaves. Call before `execute`.
    void observe(RunRecord record) { record_ = std::move(record); }

    /// Asks the run to stop before its next item. Any thread, any time.
    void cancel();
    /// The number of items processed so far. Any thread.
    [[nodiscard]] int64_t completed() const;

    struct RestoreOutcome {
        enum class Kind {
            failed,
            restored,
            notInTrash,
            destinationOccupied,
            unrecognised, ///< its Trash's disk cannot be recognised for certain (`Trash::putBack`)
        };
        Kind kind = Kind::failed;
        std::optional<TrashError> error; ///< for `failed` only: the error number, operation and path

        /// The system's error text for `failed`, made from `error`; empty otherwise.
        [[nodiscard]] std::string message() const { return error ? error->description() : std::string(); }

        friend bool operator==(const RestoreOutcome&, const RestoreOutcome&) = default;
    };

    /// Puts the item of a movedToTrash record back at its path: `notInTrash` when the record was
    /// not moved to the Trash, has no Trash location, nothing is there any more (a dangling link
    /// still counts as there) or the Trash slot now belongs to another item (another recorded
    /// path, or another file than the record's `trashIdentity` when it has one); `destinationOccupied`
    /// when anything, even a dangling link, is at the path (nothing is ever overwritten);
    /// missing parent folders are created. A record with its file's identity follows its Trash's
    /// disk wherever it is mounted now (known by the disk it names, or, in an older record that
    /// names none, by its slot), its places asked through a resolver of `places`
    /// (`Trash::putBack`): `unrecognised` where the disk found cannot be proven either way. Does
    /// not change the record. Uses no engine state; any thread.
    [[nodiscard]] static RestoreOutcome restore(const DeletionRecord& record,
                                                const platform::PlaceResolver::Sources& places = {});

    /// The paths of a plan's items, and of those of them that are folders.
    struct PlanPaths {
        std::unordered_set<std::string> items;
        std::unordered_set<std::string> folders;
    };

private:
    [[nodiscard]] DeletionRecord recordFor(const CleanupItem& item, const PlanPaths& planPaths,
                                           const CleanupAuthorization& authorization, DeletionMode mode,
                                           const std::set<std::string>& runningBundleIDs,
                                           const DeletionReport& sofar);
    /// Stops the run because its record cannot be written.
    void stopForRecord();

    Makers makers_;                      ///< emptied by `execute` once it made what they make
    std::optional<SafetyPolicy> policy_; ///< set from the start of `execute`
    std::shared_ptr<Trasher> trasher_;
    const DeletionEnvironment environment_;
    WorkerStatus<int64_t> status_;     ///< progress: the items processed
    std::optional<MountGuard> mounts_; ///< the run's mounts, for a move to the Trash
    RunRecord record_;
    std::optional<std::string> stopped_; ///< why the run stopped for its record; `execute`'s thread
};

} // namespace pelx
