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
        // A sample meeting a lock held elsewhere is written in the background rather than waited for.
        for (const VolumeInfo& volume : volumes_)
            if (!volume.isNetwork && !store_->writeRefusal() &&
                !store_->record(volume, now, volumeSampleInterval, false))
                writeHistory({HistoryWrite::VolumeSample{volume, now, volumeSampleInterval}});
        if (const std::optional<VolumeInfo> startup = startupVolume())
            setSamples(store_->volumeSamples(startup->id()));
        setMonitoringStart(store_->monitoringStart());
    }
    evaluateRecommendations();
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
    std::vector<FolderSample> samples;
    if (store_) {
        const Date now = std::chrono::system_clock::now();
        const bool written = !store_->writeRefusal() && store_->record(path, measurement, now, false);
        samples = store_->folderSamples(path);
        // Not written yet: shown now, written in the background.
        if (!written && !store_->writeRefusal()) {
            writeHistory({HistoryWrite::FolderSample{path, measurement, now}});
            samples.push_back(
                FolderSample{now, path, measurement.logical, measurement.allocated, measurement.files});
        }
    }
    setFolderSamplesEntry(path, std::move(samples));
}

std::set<std::string> AppModel::runningBundleIDs() const { return services_.runningApplications(); }

} // namespace pelx
