// Cleanup execution, and the absorption that makes the whole state agree with a deletion report.
#include "Model/AppModel.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "SafeDeletion/SafetyPolicy.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// Period of the cleanup progress poll.
constexpr int cleanupPollMilliseconds = 100;

/// Hashes texts and their views alike, so a path prefix is looked up without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

/// The paths one report removed (moved to the Trash or deleted for good), and the test whether a
/// path is gone: equal to one of them or inside one ("/a/b" makes "/a/b/c" gone, not "/a/bc").
class RemovedPaths {
public:
    explicit RemovedPaths(const DeletionReport& report) {
        for (const DeletionRecord& record : report.records)
            if (record.status == DeletionStatus::movedToTrash ||
                record.status == DeletionStatus::permanentlyDeleted)
                if (set_.insert(record.path).second) inOrder_.push_back(record.path);
    }

    [[nodiscard]] bool empty() const { return inOrder_.empty(); }
    /// In report order, once each.
    [[nodiscard]] const std::vector<std::string>& paths() const { return inOrder_; }

    /// One lookup for the path itself, then one per enclosing folder.
    [[nodiscard]] bool gone(std::string_view path) const {
        if (set_.find(path) != set_.end()) return true;
        for (size_t slash = path.rfind('/'); slash != std::string_view::npos && slash > 0;
             slash = path.rfind('/', slash - 1))
            if (set_.find(path.substr(0, slash)) != set_.end()) return true;
        return false;
    }

    /// Drops the elements of `list` whose path is gone; true when any went.
    template <typename List>
    bool prune(List& list) const {
        return std::erase_if(list, [this](const auto& element) { return gone(element.path); }) > 0;
    }

private:
    std::unordered_set<std::string, TextHash, std::equal_to<>> set_;
    std::vector<std::string> inOrder_;
};

/// Prunes the members of every group and drops the groups left with fewer than two; true when
/// anything changed. The result's counters stay as the search found them.
template <typename Groups, typename Members>
bool pruneGroups(Groups& groups, Members member, const RemovedPaths& removed) {
    bool changed = false;
    for (auto& group : groups) changed = removed.prune(group.*member) || changed;
    return std::erase_if(groups, [member](const auto& group) { return (group.*member).size() < 2; }) > 0 ||
           changed;
}

} // namespace

void AppModel::execute(const CleanupPlan& plan, const CleanupAuthorization& authorization,
                       DeletionMode mode) {
    // Under a moved home only its own Trash is used, as the Trash listing shows only that one.
    auto engine = std::make_shared<DeletionEngine>(
        SafetyPolicy(home_), services_.trasher(home_, homeOverridden_ ? VolumeList{} : volumes_));
    setEngine(engine);
    setCleaning(true);
    setCleanupTotal(static_cast<int>(plan.items().size()));
    setCleanupDone(0);
    std::set<std::string> running = runningBundleIDs();

    auto* poll = new QTimer(this);
    poll->setInterval(cleanupPollMilliseconds);
    connect(poll, &QTimer::timeout, this,
            [this, engine] { setCleanupDone(static_cast<int>(engine->completed())); });
    poll->start();

    background([engine, plan, authorization, mode,
                running = std::move(running)] { return engine->execute(plan, authorization, mode, running); },
               [this, poll](DeletionReport report) {
                   poll->stop();
                   poll->deleteLater();
                   setEngine(nullptr);
                   setCleaning(false);
                   absorb(report);
                   setLastReport(std::move(report));
                   setShowResults(true);
               });
}

void AppModel::stopCleanup() {
    if (engine_) engine_->cancel();
}

void AppModel::absorb(const DeletionReport& report) {
    if (store_) store_->save(report);
    operations_.insert(operations_.begin(), report);
    emit operationsChanged();

    const RemovedPaths removed(report);
    if (removed.empty()) return;

    // Exact keys only: an item selected inside a removed folder stays until the user drops it.
    bool basketLost = false;
    for (const std::string& path : removed.paths()) basketLost = basket_.erase(path) > 0 || basketLost;
    if (basketLost) emit basketChanged();

    markRemoved(removed.paths());

    if (removed.prune(caches_)) emit cachesChanged();
    if (removed.prune(developer_)) emit developerChanged();
    if (removed.prune(buildArtifacts_)) emit buildArtifactsChanged();
    if (removed.prune(downloads_)) emit downloadsChanged();
    if (removed.prune(leftovers_)) emit leftoversChanged();
    if (removed.prune(apps_)) emit appsChanged();
    // Keys stay, also for an application that was itself removed.
    for (auto& [app, files] : associated_)
        if (removed.prune(files)) emit associatedChanged();
    if (duplicates_ && pruneGroups(duplicates_->groups, &DuplicateGroup::files, removed))
        emit duplicatesChanged();
    if (similar_ && pruneGroups(similar_->groups, &SimilarGroup::images, removed)) emit similarChanged();

    loadTrash(true);
    refreshEnvironment();
}

void AppModel::restore(const DeletionRecord& record, const DeletionReport& report) {
    const DeletionEngine::RestoreOutcome outcome = DeletionEngine::restore(record);
    switch (outcome.kind) {
    case DeletionEngine::RestoreOutcome::Kind::notInTrash:
        return setErrorMessage(L("This item is no longer in the Trash, so it cannot be put back."));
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
    if (store_) store_->save(current);
    if (listed != operations_.end()) {
        *listed = current;
        emit operationsChanged();
    }
    if (lastReport_ && lastReport_->id == current.id) setLastReport(std::move(current));
    loadTrash(true);
}

} // namespace pelx
