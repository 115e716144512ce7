// The model's picture of the environment: volumes, read permission, volume history,
// recommendations and watched-folder samples.
#include "Model/AppModel.h"

#include <QTimer>

#include "CleanupPlanner/Permissions.h"
#include "Intelligence/Findings.h"
#include "Intelligence/RecommendationEngine.h"
#include "StorageAccounting/Volumes.h"

namespace pelx {

namespace {

/// Minimum seconds between two stored samples of one volume (the store also writes when the
/// free space moved by a megabyte).
constexpr double volumeSampleInterval = 900;

} // namespace

void AppModel::refreshEnvironment() {
    // Only what is known to answer is read here: a volume that may hang keeps its last figures until
    // the reading in the background, started once this turn of the event loop is over, brings
    // it. The probe reads the real home: a moved home must not change what the process may read.
    applyEnvironment(Volumes::local(volumes_, services_.volumeSources),
                     Permissions::hasFullDiskAccess(realHome_));
    QTimer::singleShot(0, this, &AppModel::refreshEnvironmentInBackground);
}

void AppModel::refreshEnvironmentInBackground() {
    if (environmentReading_) {
        // The reading under way may have begun before what changed: one more follows it.
        environmentAskedAgain_ = true;
        return;
    }
    environmentReading_ = true;
    environmentAskedAgain_ = false;
    background(
        [realHome = realHome_, sources = services_.volumeSources] {
            return std::pair(Volumes::mounted(sources), Permissions::hasFullDiskAccess(realHome));
        },
        [this](std::pair<VolumeList, bool> read) {
            environmentReading_ = false;
            applyEnvironment(std::move(read.first), read.second);
            if (environmentAskedAgain_) refreshEnvironmentInBackground();
        });
}

void AppModel::applyEnvironment(VolumeList volumes, bool fullDiskAccess) {
    setVolumes(std::move(volumes));
    setFullDiskAccess(fullDiskAccess);
    if (store_) {
        const Date now = std::chrono::system_clock::now();
        if (!store_->writeRefusal())
            for (const VolumeInfo& volume : volumes_)
                if (!volume.isNetwork)
                    writeHistory({HistoryWrite::VolumeSample{volume, now, volumeSampleInterval}});
        readVolumeSamples();
    }
    evaluateRecommendations();
}

namespace {

/// What `readVolumeSamples` reads.
struct StoredVolumeSamples {
    std::optional<VolumeSampleList> samples; ///< nothing without a startup volume
    OptionalDate monitoringStart;
};

} // namespace

void AppModel::readVolumeSamples() {
    const std::optional<VolumeInfo> startup = startupVolume();
    afterWrites(
        [id = startup ? std::optional(startup->id()) : std::nullopt](HistoryStore& store, bool) {
            return StoredVolumeSamples{id ? std::optional(store.volumeSamples(*id)) : std::nullopt,
                                       store.monitoringStart()};
        },
        [this, generation = historyGeneration_](StoredVolumeSamples read) {
            if (generation != historyGeneration_) return;
            if (read.samples) setSamples(std::move(*read.samples));
            setMonitoringStart(read.monitoringStart);
            evaluateRecommendations();
        });
}

std::optional<VolumeInfo> AppModel::startupVolume() const {
    for (const VolumeInfo& volume : volumes_)
        if (volume.isStartup) return volume;
    return std::nullopt;
}

void AppModel::evaluateRecommendations() {
    Findings findings;
    findings.volumes = volumes_;
    findings.duplicates = duplicates_;
    const auto whenDone = [](const TaskPhase& phase, const auto& list) {
        return phase == TaskPhase::done() ? std::optional(list) : std::nullopt;
    };
    findings.caches = whenDone(cachesPhase_, caches_);
    findings.developer = whenDone(developerPhase_, developer_);
    findings.downloads = whenDone(downloadsPhase_, downloads_);
    findings.trash = whenDone(trashPhase_, trash_);
    if (const std::optional<VolumeInfo> startup = startupVolume()) findings.history[startup->id()] = samples_;
    setRecommendations(RecommendationEngine::evaluate(findings));
}

void AppModel::recordFolder(const std::string& path, const Measurement& measurement) {
    if (!store_) return setFolderSamplesEntry(path, {});
    const Date now = std::chrono::system_clock::now();
    const bool writing = !store_->writeRefusal().has_value();
    if (writing) writeHistory({HistoryWrite::FolderSample{path, measurement, now}});
    afterWrites(
        [path](HistoryStore& store, bool written) { return std::pair(store.folderSamples(path), written); },
        [this, path, writing, generation = historyGeneration_,
         sample = FolderSample{now, path, measurement.logical, measurement.allocated, measurement.files}](
            std::pair<std::vector<FolderSample>, bool> read) {
            if (generation != historyGeneration_) return;
            // Not written yet: shown now, written once the history takes it.
            if (writing && !read.second) read.first.push_back(sample);
            setFolderSamplesEntry(path, std::move(read.first));
        });
}

std::set<std::string> AppModel::runningBundleIDs() const { return services_.runningApplications(); }

} // namespace pelx
