#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Actions/ReviewApproval.h"
#include "Actions/ReviewRequest.h"
#include "Actions/Workflow.h"
#include "Actions/WorkflowEvent.h"
#include "Actions/WorkflowOutcome.h"
#include "Actions/WorkflowReviewer.h"
#include "CleanupPlanner/CleanupItem.h"
#include "Platform/Volumes/PlaceResolver.h"
#include "SafeDeletion/DeletionEngine.h"
#include "SafeDeletion/DeletionReport.h"
#include "SafeDeletion/SafetyPolicy.h"
#include "SafeDeletion/Trasher.h"
#include "Workers/CancelFlag.h"

namespace pelx {

class ScanTree;

/// Runs one saved action step by step against the core: scans, duplicate searches, the cache,
/// developer-data and downloads catalogs, the reviewer and the deletion engine, strictly one step
/// at a time. Nothing is removed unless a review step just before the move was confirmed, and
/// only what the reviewer confirmed.
///
/// Threads: `run` blocks the worker thread its caller provides; the core's workers it drives
/// start their own threads. `cancel`, `events` and `reports` may be called from any thread at
/// any time. The cancel flag is the workers' shared `CancelFlag` (Workers/WorkerStatus.h states
/// the contract); one lock guards the log, the reports and the review in progress, held for one
/// read, write, append or copy, never across a step, a review or a call into the core. A runner
/// serves one run: its flag and log are never reset.
class WorkflowRunner {
public:
    /// `policy` and `trasher` go to every deletion the run makes; `home` is the folder the cache,
    /// developer-data and downloads steps work under (the home-folder override when given).
    WorkflowRunner(SafetyPolicy policy, std::shared_ptr<Trasher> trasher, std::string home);
    /// The same with the policy and the trasher made by `run` on its thread as the run starts
    /// (`DeletionEngine::Makers`).
    WorkflowRunner(DeletionEngine::Makers makers, std::string home);
    WorkflowRunner(const WorkflowRunner&) = delete;
    WorkflowRunner& operator=(const WorkflowRunner&) = delete;

    /// Validates `workflow` (throwing its `WorkflowError` before any step), then runs its steps in
    /// order, testing the cancel flag before each. Ends early, cancelled, at a set flag or a
    /// declined review. Throws the scanner's `ScanError` for an unusable scan folder, and
    /// `WorkflowError` for a duplicate search with no scan; `events()` and `reports()` still give
    /// what the run did before. `runningBundleIDs` goes unchanged to every deletion. Call once.
    [[nodiscard]] WorkflowOutcome run(const Workflow& workflow, WorkflowReviewer& reviewer,
                                      const std::set<std::string>& runningBundleIDs);

    /// Gives every move step's engine `record` (`DeletionEngine::observe`); call before `run`.
    void observeMoves(RunRecord record) { moveObserver_ = std::move(record); }
    /// Makes the downloads step read the mounts and follow the user folders' links through
    /// `sources` (a folder behind a mount that does not answer within its time-out is known only
    /// as written); call before `run`.
    void followPlacesWith(platform::PlaceResolver::Sources sources) { places_ = std::move(sources); }

    /// Stops the run before its next step; a review in progress is declined at once, and a move
    /// in progress stops before its next item (the rest are reported skipped). The step in
    /// progress otherwise runs to its end. Any thread, any time, any number of times.
    void cancel();
    /// A copy of the log so far. Any thread, during and after the run.
    [[nodiscard]] std::vector<WorkflowEvent> events() const;
    /// Every deletion report made so far, in order. Any thread, during and after the run, also
    /// after `run` threw.
    [[nodiscard]] std::vector<DeletionReport> reports() const;

private:
    /// What one run keeps between its steps; touched by the run's thread only.
    struct RunState {
        explicit RunState(const std::set<std::string>& running) : runningBundleIDs(running) {}

        std::vector<CleanupItem> collected;
        std::shared_ptr<const ScanTree> tree; ///< the latest scan
        std::optional<ReviewApproval> approval;
        bool reportRequested = false;
        const std::set<std::string>& runningBundleIDs;
    };

    /// Performs one step, which writes its one event; false when the run is to end (the review
    /// was declined).
    bool perform(const WorkflowStep& step, int index, RunState& state, WorkflowReviewer& reviewer);
    void scanFolder(const WorkflowStep& step, int index, RunState& state);
    void findDuplicates(const WorkflowStep& step, int index, RunState& state);
    void collectCatalog(const WorkflowStep& step, int index, RunState& state);
    void collectDownloads(const WorkflowStep& step, int index, RunState& state);
    bool review(int index, RunState& state, WorkflowReviewer& reviewer);
    void moveToTrash(int index, RunState& state);

    /// Asks `reviewer` about `request`, declining it at once when the run is (or gets) cancelled.
    [[nodiscard]] std::optional<ReviewApproval> ask(WorkflowReviewer& reviewer, const ReviewRequest& request);
    /// How a run ended: after its last step, at a cancel test, or at a declined review.
    enum class Ending { completed, cancelled, declined };
    [[nodiscard]] WorkflowOutcome outcome(RunState& state, Ending ending) const;
    void note(int step, std::string message);

    DeletionEngine::Makers makers_; ///< emptied by `run` once it made what they make
    std::optional<SafetyPolicy> policy_;
    std::shared_ptr<Trasher> trasher_;
    const std::string home_;
    RunRecord moveObserver_;
    platform::PlaceResolver::Sources places_;

    CancelFlag cancelled_;
    mutable std::mutex lock_;
    std::vector<WorkflowEvent> log_;                // guarded by lock_
    std::vector<DeletionReport> reports_;           // guarded by lock_
    std::optional<ReviewRequest> reviewInProgress_; // guarded by lock_
    DeletionEngine* moveInProgress_ = nullptr;      // guarded by lock_
};

} // namespace pelx
