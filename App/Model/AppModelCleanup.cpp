// Cleanup execution, and the absorption that makes the whole state agree with a deletion report.
#include "Model/AppModel.h"

#include <algorithm>

#include "Model/GroupPruning.h"
#include "Model/RemovedPaths.h"
#include "Model/UnsavedReport.h"
#include "SafeDeletion/SafetyPolicy.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Volumes.h"

namespace pelx {

namespace {

/// Period of the cleanup progress poll.
constexpr int cleanupPollMilliseconds = 100;

/// What the cleanup's worker hands back: the report made ready to be taken in, and its copy for
/// the results sheet. The model's `unsavedCleanup_` holds one more copy, read only when the model
/// ends before this outcome arrives.
struct CleanupOutcome {
    ArrivingReport arriving;
    DeletionReport shown;
};

/// Drops from `list` the elements `removed` names; true when any went.
template <typename List>
bool pruneRemoved(List& list, const RemovedPaths& removed) {
    return removed.prune(list);
}

/// Drops the removed members from the groups, then the groups left with fewer than two.
template <typename Result, typename Members>
bool pruneRemovedMembers(std::optional<Result>& result, Members members, const RemovedPaths& removed) {
    return result && pruneGroups(result->groups, members,
                                 [&removed](const std::string& path) { return removed.gone(path); });
}

bool pruneRemoved(OptionalDuplicates& result, const RemovedPaths& removed) {
    return pruneRemovedMembers(result, &DuplicateGroup::files, removed);
}

bool pruneRemoved(OptionalSimilar& result, const RemovedPaths& removed) {
    return pruneRemovedMembers(result, &SimilarGroup::images, removed);
}

} // namespace

void AppModel::execute(CleanupPlan plan, bool highRiskAcknowledged, DeletionMode mode) {
    // Under a moved home only its own Trash is used, as the Trash listing shows only that one.
    // Otherwise each item's volume is found in the mount table as it moves: a disk mounted since
    // the volumes were last read has its own Trash too.
    auto engine = std::make_shared<DeletionEngine>(
        deletionMakers(homeOverridden_ ? std::nullopt : std::optional(services_.volumeSources)));
    engine->observe(journalRun());
    setEngine(engine);
    setCleaning(true);
    setCleanupTotal(static_cast<int>(plan.items().size()));
    setCleanupDone(0);
    std::set<std::string> running = runningBundleIDs();

    auto* poll = new QTimer(this);
    poll->setInterval(cleanupPollMilliseconds);
    connect(poll, &QTimer::timeout, this, [this, engine] {
        setCleanupDone(static_cast<int>(engine->completed()));
        // Said while it matters: a cleanup whose record cannot be kept loses its report if the
        // session ends before it does.
        if (journal_)
            if (OptionalText failure = journal_->failure()) setErrorMessage(std::move(failure));
    });
    poll->start();

    // What grows with the plan runs on the worker: the authorization, the copies of the report
    // and the lookup of the removed paths in the tree, which stays held as read until the
    // results come back.
    std::shared_ptr<ScanTree> tree = scan_ ? scan_->tree : nullptr;
    if (tree) holdTree(tree);
    auto unsaved = std::make_shared<std::optional<DeletionReport>>();
    unsavedCleanup_ = unsaved;
    background(
        [engine, plan = std::move(plan), highRiskAcknowledged, mode, running = std::move(running), tree,
         unsaved] {
            const CleanupAuthorization authorization(plan, highRiskAcknowledged);
            DeletionReport report = engine->execute(plan, authorization, mode, running);
            // Before anything else, so the model's end finds it even when the result never comes.
            UnsavedReport::keep(*unsaved, report);
            DeletionReport shown = report;
            return CleanupOutcome{ArrivingReport(std::move(report), tree.get()), std::move(shown)};
        },
        [this, poll, tree](CleanupOutcome outcome) {
            poll->stop();
            poll->deleteLater();
            // A run that stopped because its record could not be written says why.
            if (journal_)
                if (OptionalText failure = journal_->failure()) setErrorMessage(std::move(failure));
            setEngine(nullptr);
            setCleaning(false);
            // The worker may have let go of the slot already: its copy is freed off this thread.
            freeInBackground(std::exchange(unsavedCleanup_, nullptr));
            if (tree) releaseTree(tree);
            absorb(std::move(outcome.arriving));
            setLastReport(std::move(outcome.shown));
            setShowResults(true);
        });
}

void AppModel::stopCleanup() {
    if (engine_) engine_->cancel();
}

void AppModel::absorb(ArrivingReport arriving) {
    if (store_) saveReport(std::move(arriving.stored));
    heldSummaries_.insert_or_assign(arriving.report.id, std::move(arriving.summary));
    operations_.insert(operations_.begin(), std::move(arriving.report));
    emit operationsChanged();
    listRuns();

    if (arriving.removed.empty()) return;
    dropRemoved(arriving.removed);
    // A million paths take longer than a frame to free.
    freeInBackground(std::move(arriving.removed));
}

void AppModel::dropRemoved(const RemovedPaths& removed) {
    // Exact keys only: an item selected inside a removed folder stays until the user drops it.
    bool basketLost = false;
    for (const std::string& path : removed.paths()) basketLost = basket_.erase(path) > 0 || basketLost;
    if (basketLost) emit basketChanged();

    // Nodes looked up on the worker serve while nothing else reads the tree; else by path.
    const std::vector<int32_t>* nodes = scan_ ? removed.nodesIn(scan_->tree.get()) : nullptr;
    if (nodes && !treeReaders_.contains(scan_->tree.get()))
        applyRemovals(*nodes);
    else
        markRemoved(removed.paths());

    forEachItemList([&](auto& list, void (AppModel::*changed)()) {
        if (pruneRemoved(list, removed)) emit(this->*changed)();
    });

    loadTrash(true);
    refreshEnvironment();
}

/// What a put-back's worker hands back: the outcome, or nothing when a volume did not answer.
struct AppModel::RestoreEnd {
    std::optional<DeletionEngine::RestoreOutcome> outcome;
};

void AppModel::restore(const DeletionRecord& record, const DeletionReport& report) {
    ++restoresRunning_;
    if (restoresRunning_ == 1) emit restoringChanged();
    // The journals of ended sessions may hold this run's later records (a put-back, a move
    // settled from its Trash as they land): the item is not touched before they landed.
    if (landingJournals_)
        return afterWrites([](HistoryStore&, bool) { return true; },
                           [this, record, report](bool) { putBack(record, report); });
    putBack(record, report);
}

void AppModel::putBack(const DeletionRecord& record, const DeletionReport& report) {
    if (services_.putBackStarts) services_.putBackStarts();
    background(
        [record, sources = services_.volumeSources] {
            // A Trash slot or an original folder on a dead mount would hold the thread for ever.
            const bool answers = Volumes::answersAt(record.path, sources) &&
                                 (!record.trashPath || Volumes::answersAt(*record.trashPath, sources));
            // Its Trash's disk is followed wherever it is mounted now, looked for through the same mounts.
            const platform::PlaceResolver::Sources places{sources.procRoot, sources.space,
                                                          sources.networkTimeout, sources.devDiskRoot};
            return RestoreEnd{answers ? std::optional(DeletionEngine::restore(record, places))
                                      : std::nullopt};
        },
        [this, record, report](const RestoreEnd& end) {
            --restoresRunning_;
            finishRestore(record, report, end);
            if (restoresRunning_ == 0) emit restoringChanged();
        });
}

void AppModel::finishRestore(const DeletionRecord& record, const DeletionReport& report,
                             const RestoreEnd& end) {
    if (!end.outcome)
        return setErrorMessage(
            L("The volume that holds this item does not answer, so it cannot be put back now. Try again "
              "once it is connected."));
    const DeletionEngine::RestoreOutcome& outcome = *end.outcome;
    switch (outcome.kind) {
    case DeletionEngine::RestoreOutcome::Kind::notInTrash:
        return setErrorMessage(L("This item is no longer in the Trash, so it cannot be put back."));
    case DeletionEngine::RestoreOutcome::Kind::unrecognised:
        return setErrorMessage(
            L("The disk of this item's Trash cannot be recognised for certain (it carries no UUID to tell it "
              "by, or another disk passes for it), so the item was not put back. Nothing was changed."));
    case DeletionEngine::RestoreOutcome::Kind::destinationOccupied:
        return setErrorMessage(
            L("Another item now exists at the original location. Nothing was overwritten."));
    case DeletionEngine::RestoreOutcome::Kind::failed:
        return setErrorMessage(outcome.message());
    case DeletionEngine::RestoreOutcome::Kind::restored:
        break;
    }
    // The sheet's copy may predate an earlier put-back from the same report: mark the current one.
    const auto listed = std::ranges::find(operations_, report.id, &DeletionReport::id);
    DeletionReport current = listed != operations_.end()                   ? *listed
                             : lastReport_ && lastReport_->id == report.id ? *lastReport_
                                                                           : report;
    const auto entry = std::ranges::find(current.records, record.path, &DeletionRecord::path);
    if (entry != current.records.end()) entry->restored = true;
    // Only this record changes: another session's put-backs of the same report stay.
    // A report this session did not make was read from the history, so it was there before any
    // erase to come.
    const auto made = reportsMade_.find(current.id);
    if (store_)
        writeHistory({HistoryWrite::Report{
            current, false, {record.path}, made != reportsMade_.end() ? made->second : Date()}});
    if (listed != operations_.end()) {
        *listed = current;
        emit operationsChanged();
        listRuns();
    }
    if (lastReport_ && lastReport_->id == current.id) setLastReport(std::move(current));
    loadTrash(true);
}

} // namespace pelx
