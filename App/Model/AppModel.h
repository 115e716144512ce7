#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <type_traits>
#include <vector>

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include "Actions/Workflow.h"
#include "Actions/WorkflowEvent.h"
#include "Actions/WorkflowRunner.h"
#include "Applications/ApplicationSources.h"
#include "Applications/AssociatedFile.h"
#include "Applications/InstalledApp.h"
#include "Applications/Leftover.h"
#include "CleanupPlanner/CleanupAuthorization.h"
#include "CleanupPlanner/CleanupItem.h"
#include "CleanupPlanner/DownloadEntry.h"
#include "CleanupPlanner/DownloadsFolder.h"
#include "CleanupPlanner/ManualHint.h"
#include "CleanupPlanner/TrashItem.h"
#include "CleanupPlanner/TrashLocation.h"
#include "DuplicateDetection/DuplicateFinder.h"
#include "DuplicateDetection/DuplicateResult.h"
#include "FileScanner/FileScanner.h"
#include "FileScanner/ScanResult.h"
#include "ImageSimilarity/SimilarImageFinder.h"
#include "ImageSimilarity/SimilarResult.h"
#include "Intelligence/Recommendation.h"
#include "Model/AppSection.h"
#include "Model/ArrivingReport.h"
#include "Model/BackgroundDelivery.h"
#include "Model/LaunchOptions.h"
#include "Model/ModelServices.h"
#include "Model/PreviewRequest.h"
#include "Model/ReportSaver.h"
#include "Model/TaskPhase.h"
#include "Persistence/FolderSample.h"
#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/JournalRecovery.h"
#include "Persistence/ReportSummary.h"
#include "Persistence/VolumeSample.h"
#include "Platform/Process/UserFolders.h"
#include "Platform/Volumes/MountWatch.h"
#include "Reporting/Report.h"
#include "SafeDeletion/DeletionEngine.h"
#include "SafeDeletion/DeletionReport.h"
#include "StorageAccounting/CategoryTotal.h"
#include "StorageAccounting/LeftOutPlaces.h"
#include "StorageAccounting/Measurement.h"
#include "StorageAccounting/VolumeInfo.h"

namespace pelx {

namespace test {
class KilledRunTest;
}

// The value types of the model's properties, named once so that property declarations stay
// readable.
using VolumeList = std::vector<VolumeInfo>;
using OptionalScan = std::optional<ScanResult>;
using ScannerRef = std::shared_ptr<FileScanner>;
using OptionalNode = std::optional<qint32>;
using OptionalCategories = std::optional<std::vector<CategoryTotal>>;
using OptionalDuplicates = std::optional<DuplicateResult>;
using DuplicateFinderRef = std::shared_ptr<DuplicateFinder>;
using OptionalSimilar = std::optional<SimilarResult>;
using SimilarMode = SimilarImageOptions::Mode;
using SimilarFinderRef = std::shared_ptr<SimilarImageFinder>;
using CleanupItemList = std::vector<CleanupItem>;
using ManualHintList = std::vector<CleanupCatalog::ManualHint>;
using DownloadList = std::vector<DownloadEntry>;
using TrashList = std::vector<TrashLocation>;
using AppList = std::vector<InstalledApp>;
using OptionalText = std::optional<std::string>;
using AssociatedMap = std::map<std::string, std::vector<AssociatedFile>>;
using LeftoverList = std::vector<Leftover>;
using Basket = std::map<std::string, CleanupItem>;
using OptionalPreview = std::optional<PreviewRequest>;
using OptionalReport = std::optional<DeletionReport>;
using ReportList = std::vector<DeletionReport>;
using RunList = std::vector<ReportSummary>;
using VolumeSampleList = std::vector<VolumeSample>;
using OptionalDate = std::optional<Date>;
using TextList = std::vector<std::string>;
using FolderSampleMap = std::map<std::string, std::vector<FolderSample>>;
using RecommendationList = std::vector<Recommendation>;
using WorkflowList = std::vector<Workflow>;
using WorkflowEventList = std::vector<WorkflowEvent>;
using EngineRef = std::shared_ptr<DeletionEngine>;

/// The application's whole observable state and the operations that change it by driving the
/// core. One instance lives for the whole process; every screen reads it and calls it.
///
/// Change rule: each property has its own NOTIFY signal. Assigning a whole value notifies only
/// when it differs from the stored one, except for the progress snapshots, the results `scan`,
/// `duplicates` and `similar`, the pending `preview` and the worker references, which notify
/// at every assignment. An in-place change of a list, map or counter notifies once per change.
/// A notification carries no value: readers read the property again.
///
/// Threading: main thread only, for every read, write and operation. Long work runs on the
/// model's own thread pool through `background` and touches only the values it was given;
/// results come back on the main thread. Workers (scanner, finders, engine) guard themselves;
/// the main thread only polls their progress and calls their `cancel()`.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppSection section READ section NOTIFY sectionChanged)
    Q_PROPERTY(VolumeList volumes READ volumes NOTIFY volumesChanged)
    Q_PROPERTY(bool fullDiskAccess READ fullDiskAccess NOTIFY fullDiskAccessChanged)
    Q_PROPERTY(TaskPhase scanPhase READ scanPhase NOTIFY scanPhaseChanged)
    Q_PROPERTY(ScanProgress scanProgress READ scanProgress NOTIFY scanProgressChanged)
    Q_PROPERTY(bool scanPaused READ scanPaused NOTIFY scanPausedChanged)
    Q_PROPERTY(OptionalScan scan READ scan NOTIFY scanChanged)
    Q_PROPERTY(qint64 treeVersion READ treeVersion NOTIFY treeVersionChanged)
    Q_PROPERTY(ScannerRef scanner READ scanner NOTIFY scannerChanged)
    Q_PROPERTY(OptionalCategories categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(qint32 mapFocus READ mapFocus NOTIFY mapFocusChanged)
    Q_PROPERTY(OptionalNode mapSelection READ mapSelection NOTIFY mapSelectionChanged)
    Q_PROPERTY(TaskPhase duplicatePhase READ duplicatePhase NOTIFY duplicatePhaseChanged)
    Q_PROPERTY(DuplicateProgress duplicateProgress READ duplicateProgress NOTIFY duplicateProgressChanged)
    Q_PROPERTY(OptionalDuplicates duplicates READ duplicates NOTIFY duplicatesChanged)
    Q_PROPERTY(int duplicateMinimumMB READ duplicateMinimumMB NOTIFY duplicateMinimumMBChanged)
    Q_PROPERTY(DuplicateFinderRef duplicateFinder READ duplicateFinder NOTIFY duplicateFinderChanged)
    Q_PROPERTY(TaskPhase similarPhase READ similarPhase NOTIFY similarPhaseChanged)
    Q_PROPERTY(SimilarProgress similarProgress READ similarProgress NOTIFY similarProgressChanged)
    Q_PROPERTY(OptionalSimilar similar READ similar NOTIFY similarChanged)
    Q_PROPERTY(SimilarMode similarMode READ similarMode NOTIFY similarModeChanged)
    Q_PROPERTY(SimilarFinderRef similarFinder READ similarFinder NOTIFY similarFinderChanged)
    Q_PROPERTY(TaskPhase cachesPhase READ cachesPhase NOTIFY cachesPhaseChanged)
    Q_PROPERTY(CleanupItemList caches READ caches NOTIFY cachesChanged)
    Q_PROPERTY(TaskPhase developerPhase READ developerPhase NOTIFY developerPhaseChanged)
    Q_PROPERTY(CleanupItemList developer READ developer NOTIFY developerChanged)
    Q_PROPERTY(CleanupItemList buildArtifacts READ buildArtifacts NOTIFY buildArtifactsChanged)
    Q_PROPERTY(ManualHintList developerHints READ developerHints NOTIFY developerHintsChanged)
    Q_PROPERTY(TaskPhase downloadsPhase READ downloadsPhase NOTIFY downloadsPhaseChanged)
    Q_PROPERTY(DownloadList downloads READ downloads NOTIFY downloadsChanged)
    Q_PROPERTY(TaskPhase trashPhase READ trashPhase NOTIFY trashPhaseChanged)
    Q_PROPERTY(TrashList trash READ trash NOTIFY trashChanged)
    Q_PROPERTY(TaskPhase appsPhase READ appsPhase NOTIFY appsPhaseChanged)
    Q_PROPERTY(AppList apps READ apps NOTIFY appsChanged)
    Q_PROPERTY(OptionalText selectedApp READ selectedApp NOTIFY selectedAppChanged)
    Q_PROPERTY(AssociatedMap associated READ associated NOTIFY associatedChanged)
    Q_PROPERTY(LeftoverList leftovers READ leftovers NOTIFY leftoversChanged)
    Q_PROPERTY(TaskPhase leftoversPhase READ leftoversPhase NOTIFY leftoversPhaseChanged)
    Q_PROPERTY(Basket basket READ basket NOTIFY basketChanged)
    Q_PROPERTY(OptionalPreview preview READ preview NOTIFY previewChanged)
    Q_PROPERTY(bool cleaning READ cleaning NOTIFY cleaningChanged)
    Q_PROPERTY(int cleanupDone READ cleanupDone NOTIFY cleanupDoneChanged)
    Q_PROPERTY(int cleanupTotal READ cleanupTotal NOTIFY cleanupTotalChanged)
    Q_PROPERTY(OptionalReport lastReport READ lastReport NOTIFY lastReportChanged)
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)
    Q_PROPERTY(bool showResults READ showResults NOTIFY showResultsChanged)
    Q_PROPERTY(ReportList operations READ operations NOTIFY operationsChanged)
    Q_PROPERTY(RunList runs READ runs NOTIFY runsChanged)
    Q_PROPERTY(bool readingRuns READ readingRuns NOTIFY readingRunsChanged)
    Q_PROPERTY(VolumeSampleList samples READ samples NOTIFY samplesChanged)
    Q_PROPERTY(OptionalDate monitoringStart READ monitoringStart NOTIFY monitoringStartChanged)
    Q_PROPERTY(TextList watched READ watched NOTIFY watchedChanged)
    Q_PROPERTY(FolderSampleMap folderSamples READ folderSamples NOTIFY folderSamplesChanged)
    Q_PROPERTY(RecommendationList recommendations READ recommendations NOTIFY recommendationsChanged)
    Q_PROPERTY(WorkflowList workflows READ workflows NOTIFY workflowsChanged)
    Q_PROPERTY(OptionalText runningWorkflow READ runningWorkflow NOTIFY runningWorkflowChanged)
    Q_PROPERTY(WorkflowEventList workflowEvents READ workflowEvents NOTIFY workflowEventsChanged)
    Q_PROPERTY(OptionalText lastExport READ lastExport NOTIFY lastExportChanged)
    Q_PROPERTY(OptionalText errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QTimer* ticker READ ticker NOTIFY tickerChanged)
    Q_PROPERTY(QTimer* sampler READ sampler NOTIFY samplerChanged)
    Q_PROPERTY(EngineRef engine READ engine NOTIFY engineChanged)

public:
    /// Progress ticker period while a scan or search runs.
    static constexpr int tickMilliseconds = 120;
    /// Environment sampler period.
    static constexpr int samplerMilliseconds = 900'000;

    /// Builds the model and runs the start sequence: home folder, history store, first section,
    /// environment refresh, stored reports, actions and watched folders, and the sampler.
    explicit AppModel(LaunchOptions launch, ModelServices services = {}, QObject* parent = nullptr);
    /// The model's end, however the program ends: `stopAll`, then waits for the background work
    /// still running (it touches nothing of the model). The deletion reports of a cleanup or an
    /// action run whose results had not come back are stored, so the history holds every item
    /// moved to the Trash; every other result is dropped.
    ~AppModel() override;

    /// Asks every running worker to stop: the cleanup's engine and an action run's move step
    /// (each finishes the item in hand and records the rest as skipped), the action run (a review
    /// it waits for is declined), the scanner (also when paused), both finders and every
    /// measurement. Results still come back as usual.
    void stopAll();

    // Constants ----------------------------------------------------------------------------------
    /// The folder treated as the user's home by every analysis: the launch home when it is an
    /// absolute path naming another folder than the real home, else the real home.
    [[nodiscard]] const std::string& home() const { return home_; }
    /// True when the launch options moved the home folder to another folder than the real home
    /// (a path to the real home itself, through a link or not, moves nothing).
    [[nodiscard]] bool homeOverridden() const { return homeOverridden_; }
    /// Where the searches of the scanned tree (large files, duplicates, similar images) leave
    /// files out: the home's Trash and thumbnail caches, and the insides of installed applications
    /// as package contents. Those insides are the folders as the sources name them from the start,
    /// then also those read from the installations (`applicationInsidesChanged`).
    [[nodiscard]] LeftOutPlaces leftOutPlaces() const;
    /// The XDG user folders of `home()` (the scan buttons) and of the process's own home, the real
    /// one whatever the launch home (the action templates), read off the main thread at start:
    /// nothing until read (`userFoldersChanged`), they follow links that may wait on a disk.
    [[nodiscard]] const std::optional<platform::UserFolders>& userFolders() const { return userFolders_; }
    [[nodiscard]] const std::optional<platform::UserFolders>& ownUserFolders() const {
        return ownUserFolders_;
    }
    /// The process's own home folder, whatever the launch home.
    [[nodiscard]] const std::string& ownHome() const { return realHome_; }
    /// The history store; null when it failed to open (history stays empty, and
    /// `historyWriteRefusal` says why). Reports,
    /// saved actions and watched folders are written off the main thread: this waits for those
    /// still being written, so the store holds everything the model lists, unless a write was
    /// refused and is kept for the next try (see `errorMessage`).
    [[nodiscard]] HistoryStore* store() const {
        reportSaver_.wait();
        return store_.get();
    }
    [[nodiscard]] const LaunchOptions& launch() const { return launch_; }
    /// Why the history cannot be written (a read-only file or folder, tables another version
    /// made, a file that could not be opened at all, a full disk): then watching folders and
    /// saving or deleting actions are off and say so, and cleanup reports are listed but not kept
    /// in it. Nothing when it can be written. A full disk may be found by a write after the start:
    /// `historyWriteRefusalChanged` tells it once the runs' reading ends. Localised.
    [[nodiscard]] OptionalText historyWriteRefusal() const {
        return store_ ? store_->writeRefusal() : storeFailure_;
    }
    /// False when no report of a cleanup can be kept on disk: the history cannot be written and
    /// its folder takes no new file either (where a cleanup's record can be kept beside it).
    /// Asks the file system when the history refuses writes, so call it once per preview.
    [[nodiscard]] bool canKeepReports() const;
    /// How often the model looks again at history writes kept for another try.
    static constexpr int unsavedCheckMilliseconds = 1000;

    // Properties ---------------------------------------------------------------------------------
    [[nodiscard]] AppSection section() const { return section_; }
    [[nodiscard]] const VolumeList& volumes() const { return volumes_; }
    [[nodiscard]] bool fullDiskAccess() const { return fullDiskAccess_; }
    [[nodiscard]] const TaskPhase& scanPhase() const { return scanPhase_; }
    [[nodiscard]] const ScanProgress& scanProgress() const { return scanProgress_; }
    [[nodiscard]] bool scanPaused() const { return scanPaused_; }
    [[nodiscard]] const OptionalScan& scan() const { return scan_; }
    [[nodiscard]] qint64 treeVersion() const { return treeVersion_; }
    [[nodiscard]] const ScannerRef& scanner() const { return scanner_; }
    /// The current tree's totals by file category from its root. Each file's category is taken
    /// once per tree in the background after the scan (names are read then); the totals are summed
    /// again from those, without reading names, after each removal. Absent without a scan and
    /// until that first pass of a new tree has landed.
    [[nodiscard]] const OptionalCategories& categories() const { return categories_; }
    [[nodiscard]] qint32 mapFocus() const { return mapFocus_; }
    [[nodiscard]] const OptionalNode& mapSelection() const { return mapSelection_; }
    [[nodiscard]] const TaskPhase& duplicatePhase() const { return duplicatePhase_; }
    [[nodiscard]] const DuplicateProgress& duplicateProgress() const { return duplicateProgress_; }
    [[nodiscard]] const OptionalDuplicates& duplicates() const { return duplicates_; }
    [[nodiscard]] int duplicateMinimumMB() const { return duplicateMinimumMB_; }
    [[nodiscard]] const DuplicateFinderRef& duplicateFinder() const { return duplicateFinder_; }
    [[nodiscard]] const TaskPhase& similarPhase() const { return similarPhase_; }
    [[nodiscard]] const SimilarProgress& similarProgress() const { return similarProgress_; }
    [[nodiscard]] const OptionalSimilar& similar() const { return similar_; }
    [[nodiscard]] SimilarMode similarMode() const { return similarMode_; }
    [[nodiscard]] const SimilarFinderRef& similarFinder() const { return similarFinder_; }
    [[nodiscard]] const TaskPhase& cachesPhase() const { return cachesPhase_; }
    [[nodiscard]] const CleanupItemList& caches() const { return caches_; }
    /// The places the listed caches were read from (`CleanupCatalog::cachePlaces`), published
    /// with them; empty until the first list.
    [[nodiscard]] const std::vector<std::string>& cachePlaces() const { return cachePlaces_; }
    [[nodiscard]] const TaskPhase& developerPhase() const { return developerPhase_; }
    [[nodiscard]] const CleanupItemList& developer() const { return developer_; }
    [[nodiscard]] const CleanupItemList& buildArtifacts() const { return buildArtifacts_; }
    [[nodiscard]] const ManualHintList& developerHints() const { return developerHints_; }
    [[nodiscard]] const TaskPhase& downloadsPhase() const { return downloadsPhase_; }
    [[nodiscard]] const DownloadList& downloads() const { return downloads_; }
    /// What kept the last load of downloads from offering anything; set with a failed
    /// `downloadsPhase`, whose change signals it.
    [[nodiscard]] std::optional<DownloadsFolder::Problem::Kind> downloadsProblem() const {
        return downloadsProblem_;
    }
    [[nodiscard]] const TaskPhase& trashPhase() const { return trashPhase_; }
    [[nodiscard]] const TrashList& trash() const { return trash_; }
    [[nodiscard]] const TaskPhase& appsPhase() const { return appsPhase_; }
    [[nodiscard]] const AppList& apps() const { return apps_; }
    [[nodiscard]] const OptionalText& selectedApp() const { return selectedApp_; }
    [[nodiscard]] const AssociatedMap& associated() const { return associated_; }
    [[nodiscard]] const LeftoverList& leftovers() const { return leftovers_; }
    [[nodiscard]] const TaskPhase& leftoversPhase() const { return leftoversPhase_; }
    /// Where the last leftover search looked and what it could not check, and whether it could
    /// check everything; set with its results.
    [[nodiscard]] const std::string& leftoversNote() const { return leftoversNote_; }
    [[nodiscard]] bool leftoversComplete() const { return leftoversComplete_; }
    [[nodiscard]] const Basket& basket() const { return basket_; }
    [[nodiscard]] const OptionalPreview& preview() const { return preview_; }
    [[nodiscard]] bool cleaning() const { return cleaning_; }
    [[nodiscard]] int cleanupDone() const { return cleanupDone_; }
    [[nodiscard]] int cleanupTotal() const { return cleanupTotal_; }
    [[nodiscard]] const OptionalReport& lastReport() const { return lastReport_; }
    /// True while a put-back runs.
    [[nodiscard]] bool restoring() const { return restoresRunning_ > 0; }
    [[nodiscard]] bool showResults() const { return showResults_; }
    /// The whole reports the model holds, newest first: each run made or put back in this
    /// session and each one whose records were read (`readReport`). History lists `runs`.
    [[nodiscard]] const ReportList& operations() const { return operations_; }
    /// The cleanup runs History lists, newest first by start: the summaries the history keeps
    /// (read in the background, see `loadOperations`) and those of the reports held, a held
    /// report's own summary standing for its run.
    [[nodiscard]] const RunList& runs() const { return runs_; }
    /// True while stored runs are being read, so that `runs` may still lack some: History says it
    /// is reading rather than that no cleanup was run.
    [[nodiscard]] bool readingRuns() const { return runReadings_ > 0; }
    /// True while the records of run `id` are being read (`readReport`).
    [[nodiscard]] bool readingReport(const std::string& id) const { return reportsReading_.contains(id); }
    [[nodiscard]] const VolumeSampleList& samples() const { return samples_; }
    [[nodiscard]] const OptionalDate& monitoringStart() const { return monitoringStart_; }
    [[nodiscard]] const TextList& watched() const { return watched_; }
    [[nodiscard]] const FolderSampleMap& folderSamples() const { return folderSamples_; }
    [[nodiscard]] const RecommendationList& recommendations() const { return recommendations_; }
    [[nodiscard]] const WorkflowList& workflows() const { return workflows_; }
    [[nodiscard]] const OptionalText& runningWorkflow() const { return runningWorkflow_; }
    [[nodiscard]] const WorkflowEventList& workflowEvents() const { return workflowEvents_; }
    [[nodiscard]] const OptionalText& lastExport() const { return lastExport_; }
    [[nodiscard]] const OptionalText& errorMessage() const { return errorMessage_; }
    /// Each Trash the notes of an ended session's moves wait for, with how many items: their
    /// records land once it can be read, or once the user stops waiting (`stopWaitingFor`).
    [[nodiscard]] const std::vector<JournalRecovery::WaitingTrash>& waitingTrashes() const {
        return waitingTrashes_;
    }
    /// True while `errorMessage` is the one that says which Trashes notes wait for: the only
    /// message beside which stopping the wait for them may be offered.
    [[nodiscard]] bool sayingWhatWaits() const { return waitingMessage_ && errorMessage_ == waitingMessage_; }
    [[nodiscard]] QTimer* ticker() const { return ticker_; }
    [[nodiscard]] QTimer* sampler() const { return sampler_; }
    [[nodiscard]] const EngineRef& engine() const { return engine_; }

    // Writes the screens make -----------------------------------------------------------------------
    void setSection(AppSection value);
    void setMapFocus(qint32 value);
    void setMapSelection(OptionalNode value);
    void setDuplicateMinimumMB(int value);
    void setSimilarMode(SimilarMode value);
    void setSelectedApp(OptionalText value);
    void setBasket(Basket value);
    void setShowResults(bool value);
    /// Makes each report's summary here: for small lists only (tests, the erase's empty one).
    void setOperations(ReportList value);
    void setSamples(VolumeSampleList value);
    void setWatched(TextList value);
    void setFolderSamples(FolderSampleMap value);
    void setWorkflows(WorkflowList value);
    void setErrorMessage(OptionalText value);
    /// Lands, in the background, the records of the moves that wait for the Trash `trash` (one of
    /// `waitingTrashes`), said not to be settled, unless that Trash can now be read; the rest
    /// is settled again. What lands joins the history's lists.
    void stopWaitingFor(const std::string& trash);
    /// Removes one path from the cleanup selection; notifies even when the path was not there.
    void removeFromBasket(const std::string& path);

    // Environment ----------------------------------------------------------------------------------
    /// Re-reads the volumes that cannot hang and the read permission, samples the non-network
    /// volumes into the history and re-evaluates the recommendations, at once: no network or FUSE
    /// mount is asked on the main thread (`Volumes::local`; such volumes keep their last
    /// figures). Then, from the next turn of the event loop, `refreshEnvironmentInBackground`
    /// brings every volume that answers.
    void refreshEnvironment();
    /// The same for every volume, read in the background (a hung mount can hold the volume
    /// query for seconds); the figures land on the main thread. Asked again while a reading
    /// runs, one more reading follows it, so what changed meanwhile is not lost.
    void refreshEnvironmentInBackground();
    /// The first listed volume that is the startup volume.
    [[nodiscard]] std::optional<VolumeInfo> startupVolume() const;
    /// Rebuilds `recommendations` from the analyses whose load is done.
    void evaluateRecommendations();
    /// Erases the recorded history: the store's samples, folder samples and cleanup reports
    /// (watched folders and saved actions stay) and what the journal holds so far, then empties
    /// `operations`, `samples` and `folderSamples` and refreshes the
    /// environment, which records fresh volume samples. The erase is final: a change made before
    /// it that still waits (for the file, in this instance or another, or in any journal) never
    /// lands afterwards. A history that cannot be written (`historyWriteRefusal`) or an erase the
    /// store refuses change nothing and say why in `errorMessage`.
    void eraseHistory();

    // Scans and content searches ----------------------------------------------------------------
    /// Starts a scan of `path` unless one runs; the outcome lands in `scan` and `scanPhase`.
    void startScan(const std::string& path);
    /// Asks the workspace for a folder and scans it; a dismissed chooser starts nothing.
    void chooseFolderAndScan();
    /// Pauses or resumes the running scan.
    void toggleScanPause();
    /// "Dismiss" of a failed scan: back to done when a scan exists, else idle. Any other phase
    /// stays as it is, so a late press cannot end a scan started since.
    void dismissScanFailure();
    /// Starts a duplicate search of the current tree unless one runs or there is no scan.
    void findDuplicates();
    /// Starts a similar-image search of the current tree unless one runs or there is no scan.
    void findSimilar();
    /// Records one size sample of a watched folder and reloads that folder's samples.
    void recordFolder(const std::string& path, const Measurement& measurement);
    /// The identifiers of the applications running now.
    [[nodiscard]] std::set<std::string> runningBundleIDs() const;
    /// Flags `paths` removed in the current tree and raises `treeVersion`; the map selection is
    /// cleared when removed and the map focus moves up past removed nodes. While a search or the
    /// build-folder search still reads the tree, the marking waits until the last reader ends,
    /// so readers never see the tree change under them.
    void markRemoved(const std::vector<std::string>& paths);

    // Analysis loaders ------------------------------------------------------------------------------
    // A loader runs unless its phase is running; unforced, it also skips a load that is done or
    // failed. Results land in their list and phase on the main thread.
    void loadCaches(bool force);
    void loadDeveloper(bool force);
    void loadDownloads(bool force);
    void loadTrash(bool force);
    /// Lists the applications the desktop shows (every source of the machine, or only those inside
    /// a home chosen at launch), then measures, checks and dates them 8 at a time.
    void loadApps(bool force);
    /// Loads one application's associated files once.
    void loadAssociated(const InstalledApp& app);
    /// Searches for leftovers of removed applications unless a search runs.
    void loadLeftovers();

    // Watched folders, export, version -------------------------------------------------------------
    /// Adds a watched folder (kept only with a store) and measures it once in the background;
    /// a measurement that comes back is recorded as a sample.
    void watch(const std::string& path);
    /// Stops watching a folder; its samples stay in the store and in `folderSamples`.
    void unwatch(const std::string& path);
    /// Measures every watched folder once, side by side in the background; each records its own
    /// sample when it ends.
    void measureWatched();
    /// Renders `report` and writes it whole or not at all into the export folder of the launch
    /// options (made when missing) or where the workspace's save chooser says; a cancelled
    /// chooser writes nothing. The place is asked for at once; rendering and writing run in the
    /// background, then success sets `lastExport`, a failure `errorMessage`.
    void exportReport(const Report& report, ReportFormat format);
    /// "<title with every / as -> <UTC date yyyy-mm-dd>.<extension>".
    [[nodiscard]] static std::string exportFileName(const Report& report, ReportFormat format);
    /// "<version> (<build>)": the project version and the build number it was configured with.
    [[nodiscard]] static std::string appVersion();

    // Cleanup selection --------------------------------------------------------------------------
    // The basket holds at most one item per path, under the item's own path. Each operation
    // notifies once per path it stores or removes, in the order given.
    /// True when the selection holds an item under exactly `path`.
    [[nodiscard]] bool isSelected(const std::string& path) const;
    /// Removes the item held under `item.path` (whatever it is), else stores `item`.
    void toggle(const CleanupItem& item);
    /// Stores each item under its path, replacing what the path held; later items win.
    void select(const std::vector<CleanupItem>& items);
    /// Selects the uninstall items of `app` and `files` (its bundle first, then the files). A
    /// bundle not measured yet is measured in the background, so the items arrive a moment later.
    void selectUninstall(const InstalledApp& app, std::vector<AssociatedFile> files);
    /// Removes each path; paths not selected are passed over.
    void deselect(const std::vector<std::string>& paths);
    /// The item of `node` of the current scan tree, picked in the map or the large-files list;
    /// nothing without a scan. Stores nothing.
    [[nodiscard]] std::optional<CleanupItem> item(int32_t node) const;
    /// Keeps `kept` and selects every other copy of `group`; the kept copy and copies with other
    /// hard-link names leave the selection.
    void keepOnly(const DuplicateFile& kept, const DuplicateGroup& group);
    /// Removes every copy of `group` from the selection.
    void clearGroup(const DuplicateGroup& group);
    /// Deselects a selected image; otherwise selects it unless it is the last unselected image of
    /// its group, which is refused with a message in `errorMessage`. Measures the file.
    void toggleSimilar(const SimilarImage& image, const SimilarGroup& group);

    // Preview and confirmation -------------------------------------------------------------------
    // A new request replaces the one held; a replaced request that an action run waits for is
    // declined, so the run ends instead of waiting for ever. Confirm and cancel act only on the
    // request held, matched by id: a sheet answering a request it no longer shows changes nothing.
    /// Opens the move-to-Trash preview of the whole selection; nothing for an empty selection or
    /// while a cleanup runs.
    void reviewBasket();
    /// Opens the permanent-deletion preview of `items`; nothing for none or while a cleanup runs.
    void reviewEmptyTrash(const std::vector<TrashItem>& items);
    /// Shows the plan of an action run's review and answers `reply` when the user decides. For
    /// the action runs; main thread.
    void presentReview(ReviewReply reply);
    /// The user confirmed `plan` (the request's items minus those left out). Authorises exactly
    /// its paths and closes the preview; resumes the waiting action run, or starts the cleanup in
    /// the request's mode. While a cleanup runs, a confirm that would start another changes nothing.
    void confirm(const PreviewRequest& request, const CleanupPlan& plan, bool highRiskAcknowledged);
    /// The user declined: closes the preview and declines the waiting action run, if any.
    void cancelPreview(const PreviewRequest& request);

    // Cleanup execution and report absorption ----------------------------------------------------
    /// The cleaning overlay's stop: asks the running cleanup's engine to stop before its next
    /// item; the items not reached are reported skipped. Nothing without a running cleanup.
    void stopCleanup();
    /// Makes the model agree with one deletion report, from a manual cleanup or an action run:
    /// stores (written off the main thread, see `store()`) and lists it first, and when anything
    /// was removed prunes those paths from the selection (exact keys only), the scan tree (marked
    /// through `markRemoved`), every analysis list, the associated files and the duplicate and
    /// similar-image groups (groups left with fewer than two members go), then reloads the Trash
    /// and refreshes the environment. Does not show the report: the caller sets `lastReport` and
    /// `showResults`. Copies no record: what grows with the report was made with `arriving`, and
    /// the removed paths are freed in the background.
    void absorb(ArrivingReport arriving);
    /// Puts `record` of report `report` back from the Trash in the background (`restoring` while
    /// it runs); nothing is tried when the volume of the item or of its Trash slot does not
    /// answer. Once back, the report changed is the then current copy of that report (in
    /// `operations`, else `lastReport`, else `report`), so other put-backs stay recorded.
    /// While the journals of ended sessions land, it starts once they landed. Failures go to
    /// `errorMessage` and change nothing else.
    void restore(const DeletionRecord& record, const DeletionReport& report);
    /// Reads the records of run `id` from the history in the background (`readingReport` while it
    /// runs) and holds the report in `operations`, for its details, a put-back or a report of it.
    /// Nothing when the model holds it or reads it already; a run the history no longer holds (or
    /// cannot decode) stays unheld, and `operationsChanged` says the reading ended either way.
    void readReport(const std::string& id);

    // Saved actions --------------------------------------------------------------------------------
    /// Period of the copy of a running action's log into `workflowEvents`.
    static constexpr int actionLogMilliseconds = 200;
    /// Stores `workflow` under its id (replacing the one saved before) and rebuilds `workflows`:
    /// the built-in actions, then the saved ones by id. Without a store nothing is kept.
    void save(const Workflow& workflow);
    /// Deletes the saved action `id` and rebuilds `workflows` the same way.
    void deleteWorkflow(const std::string& id);
    /// Runs a copy of `workflow` unless an action runs already. Its review steps wait in
    /// `preview` for the user; its log is copied into `workflowEvents` while it runs and whole at
    /// the end. Every deletion report the run made is absorbed in order, also when the run was
    /// then declined or failed, and the last one is shown; an error goes to `errorMessage`.
    void run(const Workflow& workflow);

    /// Runs `read` with the current scan tree on the model's thread pool, the tree held as a search
    /// holds it (a marking waits for it), then calls `then` with the result on the main thread
    /// unless a new scan replaced the tree meanwhile. Nothing without a scan. `read` must touch no
    /// model state; `then` must check that what it writes to still exists.
    template <typename Read, typename Then>
    void readTree(Read read, Then then) {
        if (!scan_) return;
        std::shared_ptr<ScanTree> tree = scan_->tree;
        holdTree(tree);
        background([tree, read = std::move(read)] { return read(std::as_const(*tree)); },
                   [this, tree, then = std::move(then)](auto result) {
                       releaseTree(tree);
                       if (isCurrentTree(tree)) then(std::move(result));
                   });
    }

    /// Runs `work` on the model's thread pool and then calls `then` with its result on the main
    /// thread. `work` must touch no model state. When the model is gone before the result
    /// arrives, `then` is not called.
    template <typename Work, typename Then>
    void background(Work work, Then then) {
        backgroundOn(pool_, std::move(work), std::move(then));
    }

private:
    /// Runs `work(store, written)` in the order of the history writes (`ReportSaver::after`): on
    /// the saver's thread once every write given before it was written (`written`) or one of them
    /// was refused, then calls `then` with its result on the main thread. For reads that show what
    /// was written before them and changes that come after it, so that the main thread never
    /// takes the store's lock. Nothing without a store. `work` must touch no model state.
    template <typename Work, typename Then>
    void afterWrites(Work work, Then then) {
        if (!store_) return;
        using Result = std::invoke_result_t<Work, HistoryStore&, bool>;
        auto box = std::make_shared<std::optional<Result>>();
        auto* delivery = new BackgroundDelivery(
            this, [box, then = std::make_shared<Then>(std::move(then))] { (*then)(std::move(**box)); });
        reportSaver_.after([box, delivery, store = store_.get(),
                            work = std::make_shared<Work>(std::move(work))](bool written) {
            box->emplace((*work)(*store, written));
            delivery->post();
        });
    }

    /// Frees `value` on the model's thread pool: a long report's records or removed paths take
    /// longer than a frame to free.
    template <typename Value>
    void freeInBackground(Value value) {
        std::function<void()> task = [held = std::make_shared<Value>(std::move(value))]() mutable {
            takeUp();
            held.reset();
        };
        handOut();
        pool_.start(std::move(task));
    }

    /// `background` on `pool`.
    template <typename Work, typename Then>
    void backgroundOn(QThreadPool& pool, Work work, Then then) {
        using Result = std::invoke_result_t<Work>;
        // The main thread makes the result's box and the delivery; the worker fills the box.
        auto box = std::make_shared<std::optional<Result>>();
        auto* delivery = new BackgroundDelivery(
            this, [box, then = std::make_shared<Then>(std::move(then))] { (*then)(std::move(**box)); });
        std::function<void()> task = [box, delivery, work = std::make_shared<Work>(std::move(work))] {
            takeUp();
            box->emplace((*work)());
            delivery->post();
        };
        handOut();
        pool.start(std::move(task));
    }

signals:
    void sectionChanged();
    void volumesChanged();
    void applicationInsidesChanged();
    void userFoldersChanged();
    void fullDiskAccessChanged();
    void scanPhaseChanged();
    void scanProgressChanged();
    void scanPausedChanged();
    void scanChanged();
    void treeVersionChanged();
    void scannerChanged();
    void mapFocusChanged();
    void mapSelectionChanged();
    void duplicatePhaseChanged();
    void duplicateProgressChanged();
    void duplicatesChanged();
    void duplicateMinimumMBChanged();
    void duplicateFinderChanged();
    void similarPhaseChanged();
    void similarProgressChanged();
    void similarChanged();
    void similarModeChanged();
    void similarFinderChanged();
    void cachesPhaseChanged();
    void cachesChanged();
    void developerPhaseChanged();
    void developerChanged();
    void buildArtifactsChanged();
    void categoriesChanged();
    void developerHintsChanged();
    void downloadsPhaseChanged();
    void downloadsChanged();
    void trashPhaseChanged();
    void trashChanged();
    void appsPhaseChanged();
    void appsChanged();
    void selectedAppChanged();
    void associatedChanged();
    void leftoversChanged();
    void leftoversPhaseChanged();
    void basketChanged();
    void previewChanged();
    void cleaningChanged();
    void cleanupDoneChanged();
    void cleanupTotalChanged();
    void lastReportChanged();
    void restoringChanged();
    void showResultsChanged();
    void operationsChanged();
    void runsChanged();
    void readingRunsChanged();
    void historyWriteRefusalChanged();
    void samplesChanged();
    void monitoringStartChanged();
    void watchedChanged();
    void folderSamplesChanged();
    void recommendationsChanged();
    void workflowsChanged();
    void runningWorkflowChanged();
    void workflowEventsChanged();
    void lastExportChanged();
    void errorMessageChanged();
    void waitingTrashesChanged();
    void tickerChanged();
    void samplerChanged();
    void engineChanged();

private:
    friend class ChangeRuleTest;
    friend class AbsorptionTest;
    friend class test::KilledRunTest;

    /// Assigns and notifies only when the value differs.
    template <typename T>
    void assignOnChange(T& stored, T value, void (AppModel::*changed)()) {
        const bool differs = !(stored == value);
        stored = std::move(value);
        if (differs) emit(this->*changed)();
    }
    /// Assigns and notifies every time.
    template <typename T>
    void assignAlways(T& stored, T value, void (AppModel::*changed)()) {
        stored = std::move(value);
        emit(this->*changed)();
    }

    void setVolumes(VolumeList value);
    void setFullDiskAccess(bool value);
    void setScanPhase(TaskPhase value);
    void setScanProgress(ScanProgress value);
    void setScanPaused(bool value);
    void setScan(OptionalScan value);
    void setTreeVersion(qint64 value);
    void setScanner(ScannerRef value);
    void setDuplicatePhase(TaskPhase value);
    void setDuplicateProgress(DuplicateProgress value);
    void setDuplicates(OptionalDuplicates value);
    void setDuplicateFinder(DuplicateFinderRef value);
    void setSimilarPhase(TaskPhase value);
    void setSimilarProgress(SimilarProgress value);
    void setSimilar(OptionalSimilar value);
    void setSimilarFinder(SimilarFinderRef value);
    void setCachesPhase(TaskPhase value);
    void setCaches(CleanupItemList value);
    void setDeveloperPhase(TaskPhase value);
    void setDeveloper(CleanupItemList value);
    void setBuildArtifacts(CleanupItemList value);
    void setCategories(OptionalCategories value);
    void setDeveloperHints(ManualHintList value);
    void setDownloadsPhase(TaskPhase value);
    void setDownloads(DownloadList value);
    void setTrashPhase(TaskPhase value);
    void setTrash(TrashList value);
    void setAppsPhase(TaskPhase value);
    void setApps(AppList value);
    void setAssociated(AssociatedMap value);
    void setLeftovers(LeftoverList value);
    /// Makes, where it is called, the places applications are looked for: the machine's sources,
    /// or only the home chosen at launch, the home's folders read and links followed through
    /// `places`. Reading them may wait on a disk: call it in the background work that needs them,
    /// or give `places` no `space`.
    [[nodiscard]] std::function<ApplicationSources()>
    applicationSources(platform::PlaceResolver::Sources places) const;
    /// `applicationSources` through `placeSources`: for background work only.
    [[nodiscard]] std::function<ApplicationSources()> applicationSources() const {
        return applicationSources(placeSources());
    }
    /// How links of user-written paths are followed: mounts and their time-out from `volumeSources`.
    [[nodiscard]] platform::PlaceResolver::Sources placeSources() const;
    /// Takes the insides of applications as written now, and those read from the installations
    /// in the background.
    void loadApplicationInsides();
    /// Reads the user folders of the home and of the process's own home in the background, with
    /// the home's Trash and thumbnail caches and the identities of the program's own folders.
    void loadUserFolders();
    /// How a cleanup or an action makes, on its own thread, what it may never remove (the home's
    /// protected places, the insides of applications and the program's own places) and its
    /// trasher (`services_.trasher` with `volumes`): both read the home's folders, which may lie
    /// on a disk that does not answer.
    [[nodiscard]] DeletionEngine::Makers deletionMakers(std::optional<VolumeSources> volumes) const;
    void setLeftoversPhase(TaskPhase value);
    void setPreview(OptionalPreview value);
    void setCleaning(bool value);
    void setCleanupDone(int value);
    void setCleanupTotal(int value);
    void setLastReport(OptionalReport value);
    void setMonitoringStart(OptionalDate value);
    void setRecommendations(RecommendationList value);
    void setRunningWorkflow(OptionalText value);
    void setWorkflowEvents(WorkflowEventList value);
    void setLastExport(OptionalText value);
    void setTicker(QTimer* value);
    void setSampler(QTimer* value);
    void setEngine(EngineRef value);
    /// One in-place change each.
    void raiseTreeVersion();
    void setFolderSamplesEntry(const std::string& path, std::vector<FolderSample> samples);
    void setAssociatedEntry(const std::string& path, std::vector<AssociatedFile> files);
    void replaceApp(size_t index, InstalledApp app);

    void startTicker();
    void tick();
    /// Reads the stored lists off the main thread (the runs: `loadOperations`; the others:
    /// `readStoredLists`).
    void loadStoredHistory();
    /// Reads the saved actions, the watched folders and their samples after the writes given so
    /// far, and shows them unless the history was erased meanwhile.
    void readStoredLists();
    /// Reads the startup volume's samples and the start of monitoring after the writes given so
    /// far, and shows them unless the history was erased meanwhile.
    void readVolumeSamples();
    /// Lists the stored runs (`runs`) from their summaries, read in the background, so the start
    /// decodes no report; an older history gets its reports' summaries there first, once. Reports
    /// held meanwhile keep their copies; a list read before an erase is dropped. With `storedWins`
    /// (records of ended sessions landed in reports perhaps held), each held report is read again
    /// and its stored copy replaces it.
    void loadOperations(bool storedWins = false);
    /// `runs` made again from the stored summaries and the held reports.
    void listRuns();
    /// Emits `historyWriteRefusalChanged` when the refusal differs from the one last told.
    void noticeWriteRefusal();
    /// One reading of stored runs begins (`change` 1) or ends (-1); `readingRuns` while any runs.
    void countRunReading(int change);
    /// Takes fresh volumes and read permission, samples the volumes and re-evaluates.
    void applyEnvironment(VolumeList volumes, bool fullDiskAccess);

    struct ScanOutcome;
    void finishScan(const std::shared_ptr<FileScanner>& scanner, ScanOutcome outcome);
    void afterScan(const std::shared_ptr<ScanTree>& tree);
    void finishAfterScan();
    /// A tree read by background work; `markRemoved` waits while the current tree has readers.
    void holdTree(const std::shared_ptr<ScanTree>& tree);
    void releaseTree(const std::shared_ptr<ScanTree>& tree);
    void applyRemovals(const std::vector<int32_t>& nodes);
    /// Takes the file categories of a new tree in the background, then sums `categories`.
    void takeCategories(const std::shared_ptr<ScanTree>& tree);
    /// Sums `categories` of the current tree again from its file categories, when taken.
    void sumCategories();
    /// True when `tree` is the current scan's tree.
    [[nodiscard]] bool isCurrentTree(const std::shared_ptr<ScanTree>& tree) const;
    /// Unless a scan is missing or the search runs, runs a finder from `makeFinder` with `options`
    /// (the thumbnail caches left out) over the current scan's tree in the background, through
    /// the model state that `search` names (AppModelScans.cpp). The finder owns that state until
    /// it ends or a newer one replaces it; a result for a tree a newer scan replaced is dropped.
    template <typename Search, typename MakeFinder, typename Options>
    void runSearch(const Search& search, MakeFinder makeFinder, Options options);
    /// The road of a loader (AppModelLoaders.cpp): unless `phase` forbids it, the phase goes
    /// running, `work` runs in the background, `publish` takes its result on the main thread and
    /// gives the phase the load ends in, and `then` follows.
    template <typename Work, typename Publish, typename Then>
    void load(const TaskPhase& phase, void (AppModel::*setPhase)(TaskPhase), bool force, Work work,
              Publish publish, Then then);
    void enrichApps(std::vector<InstalledApp> apps, size_t from);
    /// One Trash listing in the background, repeated while reloads were asked during it.
    void listTrash();
    struct ActionRunEnd;
    /// The built-in actions, their folders read through `places`, followed by the saved ones of
    /// `store` in id order. Any thread.
    [[nodiscard]] static WorkflowList storedWorkflows(HistoryStore& store,
                                                      const platform::PlaceResolver::Sources& places);
    /// Measures `path` in the background, unless it is being measured, and records the sample
    /// that comes back. Nothing is measured on a volume that does not answer.
    void measureFolder(const std::string& path);
    /// Lands the journals of ended sessions on the saver's thread, first of its queue, so that
    /// whatever this session writes, erases or reads of the history comes after it (`readingRuns`
    /// meanwhile), and says what could not land. Notes whose Trash could not be read without
    /// asking a mount that may hang are settled after it (`settleWaitingNotes`).
    void recoverJournals(const std::string& historyPath);
    /// The journals of ended sessions are landing: a Put Back waits for them (`restore`).
    bool landingJournals_ = false;
    /// A stamp for a history change made now, later than every stamp this session knows of: its
    /// own and the history's as the saver last found them. Reads nothing of the store; the saver
    /// stamps the write again as it lands, after the newest stamp there.
    [[nodiscard]] Date stampChange();
    /// Makes a clean start of the journal for a cleanup or an action about to run, when what it
    /// holds is all in the history; gives the run record that notes the run's moves and keeps
    /// its records there, which stops the run when they cannot be written (none when the
    /// preview said that no report can be kept).
    [[nodiscard]] RunRecord journalRun();
    /// Keeps `report` in the history through `writeHistory`.
    void saveReport(DeletionReport report);
    /// Stamps `write`, hands it to the report saver and watches for it being refused; gives its
    /// stamp, or nothing (with the reason in `errorMessage`) when the history cannot be written
    /// at all.
    std::optional<Date> writeHistory(ReportSaver::Write write);
    /// Says in `errorMessage` how many history writes wait for another try; clears that message
    /// once they are written.
    void checkUnsaved();
    /// Stores `item` under its path; one notification.
    void storeInBasket(CleanupItem item);
    /// Publishes `request` as the pending preview, declining the action review it replaces.
    void publishPreview(PreviewRequest request);
    /// Authorizes and runs a confirmed plan through a new engine in the background, then absorbs
    /// and shows its report.
    void execute(CleanupPlan plan, bool highRiskAcknowledged, DeletionMode mode);
    struct RestoreEnd;
    /// `restore`'s work once nothing it depends on is still landing: the item put back in the
    /// background, then `finishRestore`.
    void putBack(const DeletionRecord& record, const DeletionReport& report);
    void finishRestore(const DeletionRecord& record, const DeletionReport& report, const RestoreEnd& end);
    /// `absorb`'s share for what a report removed: the selection, the scan tree and the lists of
    /// items drop it, then the Trash and the environment are read again.
    void dropRemoved(const RemovedPaths& removed);
    /// Calls `visit(list, changed)` for every list that holds cleanup items, with the signal of
    /// its change: the lists a removal prunes. A new list of items joins here.
    template <typename Visit>
    void forEachItemList(Visit visit) {
        visit(caches_, &AppModel::cachesChanged);
        visit(developer_, &AppModel::developerChanged);
        visit(buildArtifacts_, &AppModel::buildArtifactsChanged);
        visit(downloads_, &AppModel::downloadsChanged);
        visit(leftovers_, &AppModel::leftoversChanged);
        visit(apps_, &AppModel::appsChanged);
        // Keys stay, also for an application that was itself removed.
        for (auto& [app, files] : associated_) visit(files, &AppModel::associatedChanged);
        visit(duplicates_, &AppModel::duplicatesChanged);
        visit(similar_, &AppModel::similarChanged);
    }

    const LaunchOptions launch_;
    const ModelServices services_;
    const std::string realHome_;
    bool homeOverridden_ = false;
    std::string home_;
    std::vector<std::string> applicationInsides_; ///< refused by the safety policy, left out of searches
    /// The history file and the program's data and settings folders, refused by the safety policy.
    SafetyPolicy::OwnPlaces ownPlaces_;
    /// `ownPlaces_`'s folders and those of its files by identity, read once in the background at
    /// the start (`loadUserFolders`); none until then.
    std::vector<LeftOutPlaces::OwnFolder> ownFolders_;
    /// The home's Trash and thumbnail caches, left out of the searches: every place they may be
    /// until read in the background at the start (`loadUserFolders`), then the places read.
    std::vector<std::string> homeLeftOut_;
    std::optional<platform::UserFolders> userFolders_;
    std::optional<platform::UserFolders> ownUserFolders_;
    /// The history file; nothing for the in-memory history.
    std::optional<std::string> storePath_;
    std::unique_ptr<HistoryStore> store_;
    /// Why the history could not be opened; nothing when it was.
    OptionalText storeFailure_;
    /// Stamps this session's history changes and journal lines.
    const std::shared_ptr<ChangeClock> changeClock_ = std::make_shared<ChangeClock>(services_.wallClock);
    /// After the store, so it finishes its saves before the store closes; stamps each write as
    /// it lands.
    ReportSaver reportSaver_{std::chrono::seconds(2), {}, changeClock_};
    /// Beside the history file (null for an in-memory one): the records of the runs in progress,
    /// and at the end what the saver could not write.
    std::shared_ptr<HistoryJournal> journal_;
    /// When each report this session made was stamped, by id: a put-back of it says so, so
    /// that it lands nothing once an erase took the report.
    std::map<std::string, Date> reportsMade_;
    /// Raised by every erase, so that a list of reports read before it is not shown after it.
    int historyGeneration_ = 0;
    QTimer* unsavedCheck_ = nullptr; ///< runs while the saver holds writes
    OptionalText unsavedMessage_;    ///< the `errorMessage` it set, to clear only its own
    std::vector<JournalRecovery::WaitingTrash> waitingTrashes_;
    OptionalText waitingMessage_; ///< the `errorMessage` the settling of waiting notes set
    /// Settles the waiting notes of ended sessions in the background, every Trash asked at most
    /// its time-out, those of `givenUp` landing as not settled; what lands joins the lists. One
    /// settling at a time, and none while the start's landing runs: a call while one of them runs
    /// (a second "Stop waiting") is made once it ends,
    /// with every Trash given up meanwhile, so that its "nothing waits" (the journals being held by
    /// the running one) never clears what still waits.
    /// `quietly` for a settle asked by a change of mounts: the waiting it finds unchanged is not
    /// said again (a disk of no note mounted), what it lands or finds anew is.
    void settleWaitingNotes(std::set<std::string> givenUp, bool quietly = false);
    bool settling_ = false;
    /// A settle not asked quietly is due: its outcome is said even where unchanged.
    bool sayUnchanged_ = false;
    /// Watches the mount table while notes of ended sessions wait for their disk (said, or kept
    /// quietly after "Stop waiting"), so that a disk mounted meanwhile is settled at once
    /// (`settleWaitingNotes`) rather than at the next start; no watch otherwise. Main thread; the
    /// watch's thread only posts the settle to it.
    void watchMounts(bool wanted);
    std::unique_ptr<MountWatch> mountWatch_;
    /// The warnings of a settling followed by another one before they were said: said with its.
    std::vector<std::string> unsaidProblems_;
    /// The Trashes given up while a settling or the landing ran; set when a settling is due after
    /// it.
    std::optional<std::set<std::string>> settleAgain_;
    /// Reads again in the background, once notes landed, every stored list they may change.
    void reloadLanded();

    AppSection section_ = AppSection::overview;
    VolumeList volumes_{};
    bool fullDiskAccess_ = false;
    TaskPhase scanPhase_{};
    ScanProgress scanProgress_{};
    bool scanPaused_ = false;
    OptionalScan scan_{};
    qint64 treeVersion_ = 0;
    ScannerRef scanner_{};
    qint32 mapFocus_ = 0;
    OptionalNode mapSelection_{};
    TaskPhase duplicatePhase_{};
    DuplicateProgress duplicateProgress_{};
    OptionalDuplicates duplicates_{};
    int duplicateMinimumMB_ = 1;
    DuplicateFinderRef duplicateFinder_{};
    TaskPhase similarPhase_{};
    SimilarProgress similarProgress_{};
    OptionalSimilar similar_{};
    SimilarMode similarMode_ = SimilarMode::fast;
    SimilarFinderRef similarFinder_{};
    TaskPhase cachesPhase_{};
    CleanupItemList caches_{};
    std::vector<std::string> cachePlaces_;
    TaskPhase developerPhase_{};
    CleanupItemList developer_{};
    CleanupItemList buildArtifacts_{};
    OptionalCategories categories_{};
    /// The category of each node of the current tree (`TreeQuery::fileCategories`), once taken.
    std::shared_ptr<const std::vector<int8_t>> fileCategories_;
    ManualHintList developerHints_{};
    TaskPhase downloadsPhase_{};
    DownloadList downloads_{};
    std::optional<DownloadsFolder::Problem::Kind> downloadsProblem_;
    TaskPhase trashPhase_{};
    TrashList trash_{};
    TaskPhase appsPhase_{};
    AppList apps_{};
    OptionalText selectedApp_{};
    AssociatedMap associated_{};
    LeftoverList leftovers_{};
    TaskPhase leftoversPhase_{};
    std::string leftoversNote_;
    bool leftoversComplete_ = true;
    Basket basket_{};
    OptionalPreview preview_{};
    bool cleaning_ = false;
    int cleanupDone_ = 0;
    int cleanupTotal_ = 0;
    OptionalReport lastReport_{};
    bool showResults_ = false;
    ReportList operations_{};
    RunList runs_{};
    /// The summary of each report of `operations_` by id, made where the report was made or read.
    std::map<std::string, ReportSummary> heldSummaries_;
    /// The summaries last read from the history (`loadOperations`); `runs` adds the held ones.
    RunList storedRuns_{};
    int runReadings_ = 0;      ///< readings of stored runs under way (`readingRuns`)
    OptionalText toldRefusal_; ///< `historyWriteRefusal` as last told by its change signal
    std::set<std::string> reportsReading_;
    VolumeSampleList samples_{};
    OptionalDate monitoringStart_{};
    TextList watched_{};
    FolderSampleMap folderSamples_{};
    RecommendationList recommendations_{};
    WorkflowList workflows_;
    OptionalText runningWorkflow_{};
    WorkflowEventList workflowEvents_{};
    OptionalText lastExport_{};
    OptionalText errorMessage_{};
    QTimer* ticker_ = nullptr;
    QTimer* sampler_ = nullptr;
    EngineRef engine_{};

    std::map<const ScanTree*, int> treeReaders_;
    std::vector<std::string> pendingRemovals_;
    bool trashReloadWanted_ = false;
    /// An environment reading runs in the background.
    bool environmentReading_ = false;
    /// A reading was asked for while one ran: another follows it, rather than a second one at once.
    bool environmentAskedAgain_ = false;
    /// The runner of the action in progress, held only so that the model's end can cancel it:
    /// a run waiting for a review would otherwise keep the pool from finishing.
    std::shared_ptr<WorkflowRunner> actionRunner_;
    /// The running cleanup's report for the store, filled by its worker and taken by its result;
    /// still full at the model's end when the result never came back.
    std::shared_ptr<std::optional<DeletionReport>> unsavedCleanup_;
    /// Watched folders being measured, at most one measurement each.
    std::set<std::string> measuring_;
    int restoresRunning_ = 0;
    /// Stops measurements at the model's end.
    std::stop_source ending_;
    /// Declared last, so they are destroyed first: their destructors wait for running work.
    /// Measurements run on their own pool, so a slow or stuck one never holds a thread that a
    /// scan or a cleanup needs.
    QThreadPool pool_;
    QThreadPool measurePool_;
};

} // namespace pelx
