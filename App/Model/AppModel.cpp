#include "Model/AppModel.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "Model/StoredSettings.h"
#include "Model/UnsavedReport.h"
#include "Persistence/JournalRecovery.h"
#include "Platform/Files/FileIdentity.h"
#include "Platform/Process/ProcessFolders.h"
#include "Platform/Process/XdgFolders.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

namespace {

/// The home folder the analyses use: the launch home when it is an absolute path. An empty or
/// relative one would make every path resolve against the working folder, so it is refused.
std::optional<std::string> acceptedHome(const LaunchOptions& launch) {
    if (!launch.home) return std::nullopt;
    if (!launch.home->empty() && launch.home->front() == '/') return launch.home;
    std::cerr << "Pelx Clean: PelxHome \"" << *launch.home
              << "\" is not an absolute path; the real home folder is used instead.\n";
    return std::nullopt;
}

/// True when `launchHome` is the folder `realHome` names (same device and inode), whatever the path
/// says: a link to it or a trailing "/". Such a launch home moves nothing.
bool isRealHome(const std::string& launchHome, const std::string& realHome) {
    struct stat launched {};
    struct stat real {};
    return ::stat(launchHome.c_str(), &launched) == 0 && ::stat(realHome.c_str(), &real) == 0 &&
           FileIdentity::of(launched) == FileIdentity::of(real);
}

/// How long one statement waits for another process's lock. Short: writes that meet one are
/// tried again in the background, and while one waits it holds the store, which the main thread
/// reads.
constexpr int storeBusyMilliseconds = 250;

/// The history file of the launch options; nothing for an in-memory history. The default place
/// follows the data folder, read here: the history is opened there before the model is made.
std::optional<std::string> storePath(const LaunchOptions& launch) {
    if (!launch.storePath) return HistoryStore::defaultPath();
    return *launch.storePath == "memory" ? std::nullopt : launch.storePath;
}

/// The history store at `path`; null when it cannot be opened, with why in `failure`.
std::unique_ptr<HistoryStore> openStore(const std::optional<std::string>& path, OptionalText& failure) {
    std::string reason;
    try {
        return std::make_unique<HistoryStore>(path, storeBusyMilliseconds);
    } catch (const std::filesystem::filesystem_error& error) {
        // Its own text repeats the path.
        reason = error.code().message();
    } catch (const std::exception& error) {
        reason = error.what();
    }
    failure =
        L("The history file %@ cannot be opened: %@.", path ? abbreviatingHome(*path) : ":memory:", reason);
    return nullptr;
}

} // namespace

AppModel::AppModel(LaunchOptions launch, ModelServices services, QObject* parent)
    : QObject(parent), launch_(std::move(launch)), services_(std::move(services)),
      realHome_(platform::homeDirectory()) {
    std::optional<std::string> launchHome = acceptedHome(launch_);
    // An override naming the real home would cut the analyses off the machine's own sources.
    if (launchHome && isRealHome(*launchHome, realHome_)) launchHome.reset();
    homeOverridden_ = launchHome.has_value();
    home_ = launchHome.value_or(realHome_);
    PathDisplay::setHome(home_);
    storePath_ = storePath(launch_);
    store_ = openStore(storePath_, storeFailure_);
    if (store_ && services_.storeOpened) services_.storeOpened(*store_);
    // Wherever the launch options put the history, the program's folders stay its own: each
    // place its base folders may be, as written, so that nothing is read here (`loadUserFolders`
    // reads what they are).
    for (const platform::XdgFolders& xdg : platform::XdgFolders::candidates(realHome_))
        for (std::string folder :
             {std::filesystem::path(HistoryStore::defaultPathIn(xdg.data)).parent_path().string(),
              xdg.config + "/" + StoredSettings::application})
            if (std::ranges::find(ownPlaces_.folders, folder) == ownPlaces_.folders.end())
                ownPlaces_.folders.push_back(std::move(folder));
    if (storePath_) ownPlaces_.files.push_back(*storePath_);
    // The built-in actions name the downloads folder, read here without asking any mount that may
    // hang until the stored lists, or with no history the user folders, are read.
    platform::PlaceResolver::Sources unasked = placeSources();
    unasked.space = nullptr;
    workflows_ = Workflow::builtIns(platform::UserFolders::of(realHome_, unasked));
    toldRefusal_ = historyWriteRefusal();
    // The one read of the history on the main thread, made before any work that takes the
    // store's lock has started: a change stamped before the history's newest stamp is known could
    // be taken for older than an erase made with a clock ahead, and dropped.
    if (store_) changeClock_->observe(store_->newestStamp());
    if (storePath_) {
        journal_ =
            std::make_shared<HistoryJournal>(*storePath_, HistoryJournal::Options{.clock = changeClock_});
        recoverJournals(*storePath_);
    }
    if (launch_.section)
        if (const std::optional<AppSection> section = AppSections::fromRawValue(*launch_.section))
            setSection(*section);
    refreshEnvironment();
    loadApplicationInsides();
    loadUserFolders();
    loadStoredHistory();

    auto* sampler = new QTimer(this);
    sampler->setInterval(samplerMilliseconds);
    connect(sampler, &QTimer::timeout, this, &AppModel::refreshEnvironmentInBackground);
    sampler->start();
    setSampler(sampler);
}

AppModel::~AppModel() {
    // Its thread posts to this model: ended before anything of it goes.
    mountWatch_.reset();
    stopAll();
    pool_.waitForDone();
    measurePool_.waitForDone();
    // The results below never reached the main thread: their reports hold the only record of
    // what went to the Trash, so they are kept before the store closes.
    if (store_) {
        if (unsavedCleanup_)
            if (std::optional<DeletionReport> kept = UnsavedReport::take(*unsavedCleanup_))
                reportSaver_.write(*store_, {HistoryWrite::Report{std::move(*kept)}, stampChange()});
        if (actionRunner_)
            for (DeletionReport& report : actionRunner_->reports())
                reportSaver_.write(*store_, {HistoryWrite::Report{std::move(report)}, stampChange()});
    }
    // What the history did not take lands at the next start; without a history that can be
    // written, the journal keeps the runs' records for then.
    const std::vector<HistoryWrite> kept = reportSaver_.finish();
    if (!journal_) return;
    for (const HistoryWrite& write : kept) journal_->write(write);
    if (kept.empty() && store_ && !store_->writeRefusal()) journal_->remove();
}

void AppModel::recoverJournals(const std::string& historyPath) {
    if (!store_) return;
    // No mount that may hang is asked by this first landing: a note whose Trash lies on one
    // waits, and every waiting note is settled again after it, its mounts asked within a time-out.
    platform::PlaceResolver::Sources places = placeSources();
    places.space = nullptr;
    // A killed long cleanup's journal takes seconds. History says it reads meanwhile, and the
    // saver runs it before anything this session gives it: a write, an erase or a read of the
    // history lands or reads after the journals, as when they landed before the window showed.
    landingJournals_ = true;
    countRunReading(1);
    afterWrites(
        [historyPath, places](HistoryStore& store, bool) {
            // Nothing here waits for a disk: the journals are not read ahead for their Trashes.
            return JournalRecovery::recover(store, historyPath, places, {}, false);
        },
        [this](const JournalRecovery::Outcome& outcome) {
            landingJournals_ = false;
            std::string problems;
            for (const std::string& problem : outcome.problems)
                problems += (problems.empty() ? "" : " ") + problem;
            if (!problems.empty()) setErrorMessage(problems);
            // The runs were listed beside the landing; the stored lists are read behind it.
            if (outcome.journals > 0) loadOperations(true);
            countRunReading(-1);
            // With what was given up while it ran (`stopWaitingFor`).
            std::optional<std::set<std::string>> asked = std::exchange(settleAgain_, std::nullopt);
            // Watched from before the settle reads: a disk mounted while it runs is settled after it.
            if (!outcome.waiting.empty() || outcome.quietlyWaiting > 0) watchMounts(true);
            if (!outcome.waiting.empty() || outcome.quietlyWaiting > 0 || asked)
                settleWaitingNotes(asked.value_or(std::set<std::string>()));
        });
}

Date AppModel::stampChange() { return changeClock_->stamp(); }

DeletionEngine::Makers AppModel::deletionMakers(std::optional<VolumeSources> volumes) const {
    return {[home = home_, insides = applicationInsides_, own = ownPlaces_, places = placeSources()] {
                return SafetyPolicy(home, insides, own, places);
            },
            [make = services_.trasher, home = home_, volumes = std::move(volumes)] {
                return make(home, volumes);
            }};
}

RunRecord AppModel::journalRun() {
    if (!journal_) return {};
    // What an earlier run kept is in the history once nothing waits for it.
    if (reportSaver_.idle() && !cleaning_ && !runningWorkflow_) journal_->discard();
    // Told before confirming that no report can be kept, the user chose to go on: nothing here
    // can be written, and the run is not stopped for it.
    if (!canKeepReports()) return {};
    return HistoryJournal::forRun(journal_);
}

void AppModel::stopAll() {
    if (engine_) engine_->cancel();
    // Also declines a review the run waits for, so the pool's wait for its work can end.
    if (actionRunner_) actionRunner_->cancel();
    if (scanner_) scanner_->cancel();
    if (duplicateFinder_) duplicateFinder_->cancel();
    if (similarFinder_) similarFinder_->cancel();
    ending_.request_stop();
}

void AppModel::loadStoredHistory() {
    if (!store_) return;
    loadOperations();
    readStoredLists();
}

// Change rule -----------------------------------------------------------------------------------

void AppModel::setSection(AppSection value) {
    assignOnChange(section_, std::move(value), &AppModel::sectionChanged);
}
void AppModel::setVolumes(VolumeList value) {
    assignOnChange(volumes_, std::move(value), &AppModel::volumesChanged);
}
void AppModel::setFullDiskAccess(bool value) {
    assignOnChange(fullDiskAccess_, std::move(value), &AppModel::fullDiskAccessChanged);
}
void AppModel::setScanPhase(TaskPhase value) {
    assignOnChange(scanPhase_, std::move(value), &AppModel::scanPhaseChanged);
}
void AppModel::setScanProgress(ScanProgress value) {
    assignAlways(scanProgress_, std::move(value), &AppModel::scanProgressChanged);
}
void AppModel::setScanPaused(bool value) {
    assignOnChange(scanPaused_, std::move(value), &AppModel::scanPausedChanged);
}
void AppModel::setScan(OptionalScan value) { assignAlways(scan_, std::move(value), &AppModel::scanChanged); }
void AppModel::setTreeVersion(qint64 value) {
    assignOnChange(treeVersion_, std::move(value), &AppModel::treeVersionChanged);
}
void AppModel::setScanner(ScannerRef value) {
    assignAlways(scanner_, std::move(value), &AppModel::scannerChanged);
}
void AppModel::setMapFocus(qint32 value) {
    assignOnChange(mapFocus_, std::move(value), &AppModel::mapFocusChanged);
}
void AppModel::setMapSelection(OptionalNode value) {
    assignOnChange(mapSelection_, std::move(value), &AppModel::mapSelectionChanged);
}
void AppModel::setDuplicatePhase(TaskPhase value) {
    assignOnChange(duplicatePhase_, std::move(value), &AppModel::duplicatePhaseChanged);
}
void AppModel::setDuplicateProgress(DuplicateProgress value) {
    assignAlways(duplicateProgress_, std::move(value), &AppModel::duplicateProgressChanged);
}
void AppModel::setDuplicates(OptionalDuplicates value) {
    assignAlways(duplicates_, std::move(value), &AppModel::duplicatesChanged);
}
void AppModel::setDuplicateMinimumMB(int value) {
    assignOnChange(duplicateMinimumMB_, std::move(value), &AppModel::duplicateMinimumMBChanged);
}
void AppModel::setDuplicateFinder(DuplicateFinderRef value) {
    assignAlways(duplicateFinder_, std::move(value), &AppModel::duplicateFinderChanged);
}
void AppModel::setSimilarPhase(TaskPhase value) {
    assignOnChange(similarPhase_, std::move(value), &AppModel::similarPhaseChanged);
}
void AppModel::setSimilarProgress(SimilarProgress value) {
    assignAlways(similarProgress_, std::move(value), &AppModel::similarProgressChanged);
}
void AppModel::setSimilar(OptionalSimilar value) {
    assignAlways(similar_, std::move(value), &AppModel::similarChanged);
}
void AppModel::setSimilarMode(SimilarMode value) {
    assignOnChange(similarMode_, std::move(value), &AppModel::similarModeChanged);
}
void AppModel::setSimilarFinder(SimilarFinderRef value) {
    assignAlways(similarFinder_, std::move(value), &AppModel::similarFinderChanged);
}
void AppModel::setCachesPhase(TaskPhase value) {
    assignOnChange(cachesPhase_, std::move(value), &AppModel::cachesPhaseChanged);
}
void AppModel::setCaches(CleanupItemList value) {
    assignOnChange(caches_, std::move(value), &AppModel::cachesChanged);
}
void AppModel::setDeveloperPhase(TaskPhase value) {
    assignOnChange(developerPhase_, std::move(value), &AppModel::developerPhaseChanged);
}
void AppModel::setDeveloper(CleanupItemList value) {
    assignOnChange(developer_, std::move(value), &AppModel::developerChanged);
}
void AppModel::setCategories(OptionalCategories value) {
    assignOnChange(categories_, std::move(value), &AppModel::categoriesChanged);
}
void AppModel::setBuildArtifacts(CleanupItemList value) {
    assignOnChange(buildArtifacts_, std::move(value), &AppModel::buildArtifactsChanged);
}
void AppModel::setDeveloperHints(ManualHintList value) {
    assignOnChange(developerHints_, std::move(value), &AppModel::developerHintsChanged);
}
void AppModel::setDownloadsPhase(TaskPhase value) {
    assignOnChange(downloadsPhase_, std::move(value), &AppModel::downloadsPhaseChanged);
}
void AppModel::setDownloads(DownloadList value) {
    assignOnChange(downloads_, std::move(value), &AppModel::downloadsChanged);
}
void AppModel::setTrashPhase(TaskPhase value) {
    assignOnChange(trashPhase_, std::move(value), &AppModel::trashPhaseChanged);
}
void AppModel::setTrash(TrashList value) {
    assignOnChange(trash_, std::move(value), &AppModel::trashChanged);
}
void AppModel::setAppsPhase(TaskPhase value) {
    assignOnChange(appsPhase_, std::move(value), &AppModel::appsPhaseChanged);
}
void AppModel::setApps(AppList value) { assignOnChange(apps_, std::move(value), &AppModel::appsChanged); }
void AppModel::setSelectedApp(OptionalText value) {
    assignOnChange(selectedApp_, std::move(value), &AppModel::selectedAppChanged);
}
void AppModel::setAssociated(AssociatedMap value) {
    assignOnChange(associated_, std::move(value), &AppModel::associatedChanged);
}
void AppModel::setLeftovers(LeftoverList value) {
    assignOnChange(leftovers_, std::move(value), &AppModel::leftoversChanged);
}
void AppModel::setLeftoversPhase(TaskPhase value) {
    assignOnChange(leftoversPhase_, std::move(value), &AppModel::leftoversPhaseChanged);
}
void AppModel::setBasket(Basket value) {
    assignOnChange(basket_, std::move(value), &AppModel::basketChanged);
}
void AppModel::setPreview(OptionalPreview value) {
    assignAlways(preview_, std::move(value), &AppModel::previewChanged);
}
void AppModel::setCleaning(bool value) {
    assignOnChange(cleaning_, std::move(value), &AppModel::cleaningChanged);
}
void AppModel::setCleanupDone(int value) {
    assignOnChange(cleanupDone_, std::move(value), &AppModel::cleanupDoneChanged);
}
void AppModel::setCleanupTotal(int value) {
    assignOnChange(cleanupTotal_, std::move(value), &AppModel::cleanupTotalChanged);
}
void AppModel::setLastReport(OptionalReport value) {
    assignOnChange(lastReport_, std::move(value), &AppModel::lastReportChanged);
}
void AppModel::setShowResults(bool value) {
    assignOnChange(showResults_, std::move(value), &AppModel::showResultsChanged);
}
void AppModel::setOperations(ReportList value) {
    heldSummaries_.clear();
    for (const DeletionReport& report : value)
        heldSummaries_.insert_or_assign(report.id, ReportSummary::of(report));
    assignOnChange(operations_, std::move(value), &AppModel::operationsChanged);
    listRuns();
}
void AppModel::setSamples(VolumeSampleList value) {
    assignOnChange(samples_, std::move(value), &AppModel::samplesChanged);
}
void AppModel::setMonitoringStart(OptionalDate value) {
    assignOnChange(monitoringStart_, std::move(value), &AppModel::monitoringStartChanged);
}
void AppModel::setWatched(TextList value) {
    assignOnChange(watched_, std::move(value), &AppModel::watchedChanged);
}
void AppModel::setFolderSamples(FolderSampleMap value) {
    assignOnChange(folderSamples_, std::move(value), &AppModel::folderSamplesChanged);
}
void AppModel::setRecommendations(RecommendationList value) {
    assignOnChange(recommendations_, std::move(value), &AppModel::recommendationsChanged);
}
void AppModel::setWorkflows(WorkflowList value) {
    assignOnChange(workflows_, std::move(value), &AppModel::workflowsChanged);
}
void AppModel::setRunningWorkflow(OptionalText value) {
    assignOnChange(runningWorkflow_, std::move(value), &AppModel::runningWorkflowChanged);
}
void AppModel::setWorkflowEvents(WorkflowEventList value) {
    assignOnChange(workflowEvents_, std::move(value), &AppModel::workflowEventsChanged);
}
void AppModel::setLastExport(OptionalText value) {
    assignOnChange(lastExport_, std::move(value), &AppModel::lastExportChanged);
}
void AppModel::setErrorMessage(OptionalText value) {
    assignOnChange(errorMessage_, std::move(value), &AppModel::errorMessageChanged);
}
void AppModel::setTicker(QTimer* value) {
    assignOnChange(ticker_, std::move(value), &AppModel::tickerChanged);
}
void AppModel::setSampler(QTimer* value) {
    assignOnChange(sampler_, std::move(value), &AppModel::samplerChanged);
}
void AppModel::setEngine(EngineRef value) {
    assignAlways(engine_, std::move(value), &AppModel::engineChanged);
}

void AppModel::removeFromBasket(const std::string& path) {
    basket_.erase(path);
    emit basketChanged();
}

void AppModel::raiseTreeVersion() {
    ++treeVersion_;
    emit treeVersionChanged();
}

void AppModel::setFolderSamplesEntry(const std::string& path, std::vector<FolderSample> samples) {
    folderSamples_[path] = std::move(samples);
    emit folderSamplesChanged();
}

void AppModel::setAssociatedEntry(const std::string& path, std::vector<AssociatedFile> files) {
    associated_[path] = std::move(files);
    emit associatedChanged();
}

void AppModel::replaceApp(size_t index, InstalledApp app) {
    apps_[index] = std::move(app);
    emit appsChanged();
}

// Progress polling ------------------------------------------------------------------------------

void AppModel::startTicker() {
    if (ticker_) return;
    auto* ticker = new QTimer(this);
    ticker->setInterval(tickMilliseconds);
    connect(ticker, &QTimer::timeout, this, &AppModel::tick);
    ticker->start();
    setTicker(ticker);
}

void AppModel::tick() {
    if (scanner_ && scanPhase_.isRunning()) setScanProgress(scanner_->progress());
    if (duplicateFinder_ && duplicatePhase_.isRunning()) setDuplicateProgress(duplicateFinder_->progress());
    if (similarFinder_ && similarPhase_.isRunning()) setSimilarProgress(similarFinder_->progress());
    if (scanPhase_.isRunning() || duplicatePhase_.isRunning() || similarPhase_.isRunning() || cleaning_)
        return;
    QTimer* ticker = ticker_;
    setTicker(nullptr);
    ticker->stop();
    ticker->deleteLater();
}

} // namespace pelx
