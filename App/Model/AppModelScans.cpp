// Scans, the two content searches, and the tree marking that must not race them.
#include "Model/AppModel.h"

#include <algorithm>
#include <system_error>

#include "CleanupPlanner/CleanupCatalog.h"
#include "FileScanner/ScanError.h"
#include "Model/GroupPruning.h"
#include "Model/RemovedPaths.h"
#include "Platform/Files/PathComponents.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/TreeQuery.h"

namespace pelx {

namespace {

/// Build folders smaller than this are not proposed after a scan.
constexpr int64_t buildArtifactMinimum = 20 * 1024 * 1024;
/// The duplicate search's size unit: decimal megabytes.
constexpr int64_t megabyte = 1'000'000;

// No error and a kind not handled here both end in the general sentence: `startScan` leaves the
// error empty when the run throws anything but a `ScanError`.
std::string scanFailure(const std::optional<ScanError>& error) {
    if (error && error->kind() == ScanError::Kind::rootNotFound)
        return L("%@ does not exist.", abbreviatingHome(error->path()));
    if (error && error->kind() == ScanError::Kind::rootUnreadable)
        return L("macOS did not allow reading %@ (%@).", abbreviatingHome(error->path()),
                 std::generic_category().message(error->code()));
    return L("The folder could not be scanned.");
}

/// Whether `path` is flagged removed in `tree` or lies at or under a path still waiting to be
/// marked.
bool isRemoved(const ScanTree& tree, const std::vector<std::string>& pending, const std::string& path) {
    // Waiting paths are compared by name because their nodes carry no flag yet; a removed folder
    // covers everything under it.
    for (const std::string& removed : pending)
        if (isAtOrUnder(path, removed)) return true;
    // A path the tree does not know counts as not removed, so its member stays in its group.
    const std::optional<int32_t> node = tree.index(path);
    return node && tree[*node].flags.contains(NodeFlags::removed);
}

/// `result` without the members removed since the search began; groups left with fewer than two
/// go. Counters stay as the search found them.
template <typename Result, typename Members>
Result withoutRemoved(Result result, Members members, const ScanTree& tree,
                      const std::vector<std::string>& pending) {
    pruneGroups(result.groups, members,
                [&](const std::string& path) { return isRemoved(tree, pending, path); });
    return result;
}

/// The model state one search of the scanned tree runs through, and the members its groups
/// are pruned by.
template <typename Finder, typename Result, typename Progress, typename Members>
struct TreeSearch {
    // Member pointers let `runSearch` serve both searches with one body: it reads state through
    // these three and changes it through the setters below.
    TaskPhase AppModel::*phase;
    std::shared_ptr<Finder> AppModel::*finder;
    std::optional<Result> AppModel::*result;
    void (AppModel::*setPhase)(TaskPhase);
    void (AppModel::*setFinder)(std::shared_ptr<Finder>);
    void (AppModel::*setProgress)(Progress);
    void (AppModel::*setResult)(std::optional<Result>);
    Members members;
    // Whether a finished search also leads to new recommendations: true for duplicates, false for
    // similar images.
    bool recommends;
};

} // namespace

/// What a scan's background run hands back: the result, or the scan error (none for any
/// other failure).
struct AppModel::ScanOutcome {
    // A cancelled run still has a result, with its `cancelled` set; only a failed one leaves this
    // empty.
    std::optional<ScanResult> result;
    std::optional<ScanError> error;
};

void AppModel::startScan(const std::string& path) {
    if (scanPhase_.isRunning()) return;
    // Shared by the model, which pauses it, and by the background run, so it outlives whichever
    // lets go first. Only the exact path "/" gets the startup volume's options.
    auto scanner = std::make_shared<FileScanner>(
        path, path == "/" ? ScanOptions::startupVolume() : ScanOptions(), services_.scanSeams);
    setScanner(scanner);
    setScanPhase(TaskPhase::running());
    setScanPaused(false);
    setScanProgress(ScanProgress());
    startTicker();
    background(
        [scanner] {
            ScanOutcome outcome;
            // Exceptions end here and travel as a value, so a failed run still reaches
            // `finishScan` and the phase does not stay running.
            try {
                outcome.result = scanner->run();
            } catch (const ScanError& error) {
                outcome.error = error;
            } catch (const std::exception&) {
            }
            return outcome;
        },
        [this, scanner](ScanOutcome outcome) { finishScan(scanner, std::move(outcome)); });
}

void AppModel::finishScan(const std::shared_ptr<FileScanner>& scanner, ScanOutcome outcome) {
    if (scanner_ == scanner) setScanner(nullptr);
    if (!outcome.result) {
        setScanPhase(TaskPhase::failed(scanFailure(outcome.error)));
        return;
    }
    if (outcome.result->cancelled) {
        // The previous scan was not touched, so it is shown again as done; without one the phase
        // goes back to idle.
        setScanPhase(scan_ ? TaskPhase::done() : TaskPhase::idle());
        return;
    }
    // Taken before the result is moved into the model below; `afterScan` still needs the tree.
    const std::shared_ptr<ScanTree> tree = outcome.result->tree;
    // Searches of the old tree can no longer be applied; stop them rather than let them run on.
    if (duplicateFinder_) duplicateFinder_->cancel();
    if (similarFinder_) similarFinder_->cancel();
    // These paths waited for the old tree. Left here, they would be applied to the new one when
    // its last reader lets go.
    pendingRemovals_.clear();
    setScan(std::move(outcome.result));
    // Focus and selection are node indexes, which mean nothing in another tree, so the focus
    // returns to the root, index 0.
    setMapFocus(0);
    setMapSelection(std::nullopt);
    setDuplicates(std::nullopt);
    // Reset here because a search overtaken by this scan clears its finder when it ends but leaves
    // its phase alone.
    setDuplicatePhase(TaskPhase::idle());
    setSimilar(std::nullopt);
    setSimilarPhase(TaskPhase::idle());
    raiseTreeVersion();
    setScanPhase(TaskPhase::done());
    afterScan(tree);
}

void AppModel::afterScan(const std::shared_ptr<ScanTree>& tree) {
    takeCategories(tree);
    // Held until the artifacts are found, so that a removal made meanwhile waits instead of
    // changing flags under the reader.
    holdTree(tree);
    background([tree] { return CleanupCatalog::buildArtifacts(*tree, buildArtifactMinimum); },
               [this, tree](CleanupItemList artifacts) {
                   releaseTree(tree);
                   setBuildArtifacts(std::move(artifacts));
                   const std::string& root = tree->rootPath();
                   if (std::ranges::find(watched_, root) == watched_.end()) return finishAfterScan();
                   // The walk of a watched root takes as long as the scan did: never on this thread.
                   backgroundOn(
                       measurePool_,
                       [root, stop = ending_.get_token()] { return Measure::stoppableItem(root, stop); },
                       [this, root](std::optional<Measurement> measurement) {
                           // Without a measurement nothing is recorded, but the steps after the
                           // scan still go on.
                           if (measurement) recordFolder(root, *measurement);
                           finishAfterScan();
                       });
               });
}

// The last step after a scan, reached once the build folders are listed and, for a watched root,
// the walk has ended. The searches start by themselves only with `autoAnalyze`.
void AppModel::finishAfterScan() {
    refreshEnvironment();
    if (!launch_.autoAnalyze) return;
    findDuplicates();
    findSimilar();
}

void AppModel::chooseFolderAndScan() {
    if (!services_.workspace) return;
    const std::optional<std::string> folder =
        services_.workspace->chooseFolder(L("Scan"), L("Choose a folder or a volume to analyze."));
    if (folder) startScan(*folder);
}

void AppModel::toggleScanPause() {
    if (!scanner_) return;
    if (scanner_->isPaused())
        scanner_->resume();
    else
        scanner_->pause();
    // Read back from the scanner, so the state shown is the one it really has.
    setScanPaused(scanner_->isPaused());
}

void AppModel::dismissScanFailure() {
    if (scanPhase_.kind() != TaskPhase::Kind::failed) return;
    setScanPhase(scan_ ? TaskPhase::done() : TaskPhase::idle());
}

// Starts one search over the current tree, or does nothing without a scan or while the same kind
// runs. The two kinds have separate phases and finders, so they may read one tree at the same
// time, each with its own hold.
template <typename Search, typename MakeFinder, typename Options>
void AppModel::runSearch(const Search& search, MakeFinder makeFinder, Options options) {
    if (!scan_ || (this->*search.phase).isRunning()) return;
    options.places = leftOutPlaces();
    const std::shared_ptr<ScanTree> tree = scan_->tree;
    const auto finder = makeFinder();
    (this->*search.setFinder)(finder);
    (this->*search.setPhase)(TaskPhase::running());
    (this->*search.setProgress)({});
    startTicker();
    holdTree(tree);
    background([finder, tree, options] { return finder->run(*tree, options); },
               [this, search, finder, tree](auto result) {
                   // Comes before every early return, so each hold is matched. It also comes
                   // before the pruning: removals that waited are flagged now if this was the last
                   // reader, and otherwise are still in `pendingRemovals_`, where `withoutRemoved`
                   // looks too.
                   releaseTree(tree);
                   // A newer search owns the state, or a newer scan replaced the tree.
                   if (this->*search.finder != finder) return;
                   (this->*search.setFinder)(nullptr);
                   // The phase is left as it is: `finishScan` already set it when it replaced the
                   // tree.
                   if (!isCurrentTree(tree)) return;
                   if (result.cancelled) {
                       (this->*search.setPhase)(this->*search.result ? TaskPhase::done() : TaskPhase::idle());
                       return;
                   }
                   (this->*search.setResult)(
                       withoutRemoved(std::move(result), search.members, *tree, pendingRemovals_));
                   (this->*search.setPhase)(TaskPhase::done());
                   if (search.recommends) evaluateRecommendations();
               });
}

void AppModel::findDuplicates() {
    DuplicateOptions options;
    // Decimal units: a setting of 5 gives 5,000,000 bytes, not 5,242,880.
    options.minimumSize = int64_t{duplicateMinimumMB_} * megabyte;
    runSearch(
        TreeSearch{&AppModel::duplicatePhase_, &AppModel::duplicateFinder_, &AppModel::duplicates_,
                   &AppModel::setDuplicatePhase, &AppModel::setDuplicateFinder,
                   &AppModel::setDuplicateProgress, &AppModel::setDuplicates, &DuplicateGroup::files, true},
        [this] { return std::make_shared<DuplicateFinder>(services_.duplicateSampler); }, options);
}

void AppModel::findSimilar() {
    SimilarImageOptions options;
    options.mode = similarMode_;
    runSearch(
        TreeSearch{&AppModel::similarPhase_, &AppModel::similarFinder_, &AppModel::similar_,
                   &AppModel::setSimilarPhase, &AppModel::setSimilarFinder, &AppModel::setSimilarProgress,
                   &AppModel::setSimilar, &SimilarGroup::images, false},
        [] { return std::make_shared<SimilarImageFinder>(); }, options);
}

void AppModel::takeCategories(const std::shared_ptr<ScanTree>& tree) {
    // Dropped at once, since `sumCategories` would otherwise pair the old tree's categories with
    // the new tree.
    fileCategories_.reset();
    setCategories(std::nullopt);
    holdTree(tree);
    background(
        [tree] { return std::make_shared<const std::vector<int8_t>>(TreeQuery::fileCategories(*tree)); },
        [this, tree](std::shared_ptr<const std::vector<int8_t>> categories) {
            releaseTree(tree);
            if (!isCurrentTree(tree)) return;
            fileCategories_ = std::move(categories);
            sumCategories();
        });
}

void AppModel::sumCategories() {
    // One pass over the nodes, a few milliseconds for a million of them.
    if (scan_ && fileCategories_) setCategories(TreeQuery::categories(*scan_->tree, *fileCategories_));
}

// Compares the tree object itself, so a second scan of the same folder counts as another tree.
bool AppModel::isCurrentTree(const std::shared_ptr<ScanTree>& tree) const {
    return scan_ && scan_->tree == tree;
}

// Tree readers and marking ----------------------------------------------------------------------

void AppModel::holdTree(const std::shared_ptr<ScanTree>& tree) { ++treeReaders_[tree.get()]; }

// Needs an earlier `holdTree` for the same tree. With two readers, the first release takes the
// count from 2 to 1 and returns; the second reaches 0, erases the entry and applies the removals
// that waited, if the tree is still current.
void AppModel::releaseTree(const std::shared_ptr<ScanTree>& tree) {
    const auto readers = treeReaders_.find(tree.get());
    if (--readers->second > 0) return;
    treeReaders_.erase(readers);
    if (!isCurrentTree(tree) || pendingRemovals_.empty()) return;
    applyRemovals(RemovedPaths::nodesOf(*tree, std::exchange(pendingRemovals_, {})));
}

void AppModel::markRemoved(const std::vector<std::string>& paths) {
    if (!scan_) return;
    // An entry exists only while someone reads the tree, as `releaseTree` erases it at zero. The
    // paths then wait, and the last release marks them.
    if (treeReaders_.contains(scan_->tree.get())) {
        pendingRemovals_.insert(pendingRemovals_.end(), paths.begin(), paths.end());
        return;
    }
    applyRemovals(RemovedPaths::nodesOf(*scan_->tree, paths));
}

// The nodes must be indexes in the current tree, and no reader may hold it: both callers check
// this first.
void AppModel::applyRemovals(const std::vector<int32_t>& nodes) {
    ScanTree& tree = *scan_->tree;
    for (const int32_t node : nodes) tree.markRemoved(node);
    raiseTreeVersion();
    sumCategories();
    const auto removed = [&](int32_t node) { return tree[node].flags.contains(NodeFlags::removed); };
    if (mapSelection_ && removed(*mapSelection_)) setMapSelection(std::nullopt);
    // Climbs to the nearest folder still there: with node 7 and its parent 3 removed, and 3 lying
    // in 1, the focus becomes 1. The root ends the climb even if it is flagged itself.
    int32_t focus = mapFocus_;
    while (focus > 0 && removed(focus)) focus = tree[focus].parent;
    setMapFocus(focus);
}

} // namespace pelx
