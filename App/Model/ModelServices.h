#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CleanupPlanner/TrashAnalyzer.h"
#include "DuplicateDetection/DuplicateFinder.h"
#include "FileScanner/ScanSeams.h"
#include "Model/Workspace.h"
#include "Persistence/ChangeClock.h"
#include "Platform/Bundles/RunningApplications.h"
#include "SafeDeletion/SystemTrasher.h"
#include "StorageAccounting/VolumeInfo.h"
#include "StorageAccounting/VolumeSources.h"

namespace pelx {

class HistoryStore;

/// What the model receives from the application at construction; tests replace single members.
struct ModelServices {
    /// Makes the Trash a cleanup or an action moves items to, for a home folder and, when given,
    /// where the volumes whose trash folders may be used are read from as the items move (none:
    /// the home's Trash only). Called on the run's own thread as it starts, as making it may read
    /// the home's folders; the trasher is then used by one run.
    using TrasherFactory = std::function<std::shared_ptr<Trasher>(
        const std::string& home, const std::optional<VolumeSources>& volumes)>;

    /// Lists the Trash folders of a home folder and volumes; runs on the model's thread pool.
    using TrashLister = std::function<std::vector<TrashLocation>(const std::string& home,
                                                                 const std::vector<VolumeInfo>& volumes)>;

    /// Window services; without one the folder chooser does nothing.
    Workspace* workspace = nullptr;
    /// The sample hash of the duplicate search.
    DuplicateFinder::Sampler duplicateSampler = DuplicateFinder::sampleHash;
    /// The freedesktop.org Trash of the home and the volumes.
    TrasherFactory trasher = [](const std::string& home, const std::optional<VolumeSources>& volumes) {
        return std::make_shared<SystemTrasher>(SystemTrasher::forHome(home, volumes));
    };
    /// The Trash listing.
    TrashLister trashLister = [](const std::string& home, const std::vector<VolumeInfo>& volumes) {
        return TrashAnalyzer::locations(home, volumes);
    };
    /// The identifiers of the applications running now; called on the main thread.
    std::function<std::set<std::string>()> runningApplications = [] {
        return RunningApplications::identifiers();
    };
    /// Where the mounts are read from and how long a network or FUSE one may take to answer
    /// before it is left out of the volume list and what lies on it is left alone
    /// (measurements, put-backs).
    VolumeSources volumeSources;
    /// The points where the scanner touches the machine; tests hold a scan at a folder with them.
    ScanSeams scanSeams;
    /// The system clock under the history's change stamps (`ChangeClock`); tests set it ahead or
    /// back.
    ChangeClock::WallClock wallClock = [] { return std::chrono::system_clock::now(); };
    /// Called on the main thread with the history store as soon as it is open; nothing but in
    /// tests, which watch its statements from the start (`HistoryStore::observeStatements`).
    std::function<void(HistoryStore&)> storeOpened;
    /// Called on the main thread as a put-back's work is handed to the thread pool; nothing but in
    /// tests, which see when a put-back starts against the landing it waits for.
    std::function<void()> putBackStarts;
};

} // namespace pelx
