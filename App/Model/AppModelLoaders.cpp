// The analysis loaders: candidate lists that do not depend on a scan.
#include "Model/AppModel.h"

#include <unordered_map>
#include <utility>

#include "Applications/AppInventory.h"
#include "Applications/ApplicationInsides.h"
#include "Applications/ApplicationRegistry.h"
#include "Applications/InstalledInventory.h"
#include "Applications/LeftoverFinder.h"
#include "CleanupPlanner/CleanupCatalog.h"
#include "CleanupPlanner/DownloadsFolder.h"
#include "Platform/Process/UserFolders.h"
#include "Platform/Process/XdgFolders.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// Catalog candidates smaller than this are not proposed.
constexpr int64_t catalogMinimum = 65'536;
/// Leftovers smaller than this are not proposed.
constexpr int64_t leftoverMinimum = 16'384;
/// Applications measured, checked and dated per background step.
constexpr size_t enrichmentBatch = 8;

using NameMap = std::unordered_map<std::string, std::string>;

/// Bundle identifier to application name; the first application with an identifier wins.
NameMap applicationNames(const AppList& apps) {
    NameMap names;
    for (const InstalledApp& app : apps) names.try_emplace(app.bundleID, app.name);
    return names;
}

/// The common guard of the loaders that take `force`: true when the load is to start.
bool shouldLoad(const TaskPhase& phase, bool force) {
    if (phase.isRunning()) return false;
    return force || phase == TaskPhase::idle();
}

} // namespace

template <typename Work, typename Publish, typename Then>
void AppModel::load(const TaskPhase& phase, void (AppModel::*setPhase)(TaskPhase), bool force, Work work,
                    Publish publish, Then then) {
    if (!shouldLoad(phase, force)) return;
    (this->*setPhase)(TaskPhase::running());
    background(std::move(work),
               [this, setPhase, publish = std::move(publish), then = std::move(then)](auto result) {
                   (this->*setPhase)(publish(std::move(result)));
                   then();
               });
}

void AppModel::loadCaches(bool force) {
    load(
        cachesPhase_, &AppModel::setCachesPhase, force,
        [names = applicationNames(apps_), sources = applicationSources(), home = home_]() mutable {
            // Without a loaded list, names come from the installations the applications screen
            // reads (a sandbox's cache is named by its Flatpak id or Snap name there), those the
            // desktop does not show included.
            if (names.empty())
                names = applicationNames(InstalledInventory::discover(sources(), Localizer::locale()).apps);
            // The places, for the report that says what the list covers, are read with it.
            return std::pair(
                CleanupCatalog::discover(CleanupCatalog::Section::caches, home, catalogMinimum, names),
                CleanupCatalog::cachePlaces(home));
        },
        [this](std::pair<CleanupItemList, std::vector<std::string>> read) {
            cachePlaces_ = std::move(read.second);
            setCaches(std::move(read.first));
            return TaskPhase::done();
        },
        [this] { evaluateRecommendations(); });
}

void AppModel::loadDeveloper(bool force) {
    if (!shouldLoad(developerPhase_, force)) return;
    setDeveloperPhase(TaskPhase::running());
    background(
        [home = home_] {
            return CleanupCatalog::discover(CleanupCatalog::Section::developer, home, catalogMinimum, {});
        },
        [this, home = home_](CleanupItemList items) {
            setDeveloper(std::move(items));
            background([home] { return CleanupCatalog::manualHints(home); },
                       [this](ManualHintList hints) {
                           setDeveloperHints(std::move(hints));
                           setDeveloperPhase(TaskPhase::done());
                           evaluateRecommendations();
                       });
        });
}

void AppModel::loadDownloads(bool force) {
    load(
        downloadsPhase_, &AppModel::setDownloadsPhase, force,
        // The user folders follow links: read off the main thread, with the folder itself.
        [home = home_, places = placeSources()] { return DownloadsFolder::of(home, places); },
        [this](DownloadsFolder folder) {
            // A folder that is another's place, or cannot be read, says which in the failure.
            setDownloads(std::move(folder.entries));
            downloadsProblem_ = folder.problem ? std::optional(folder.problem->kind) : std::nullopt;
            return folder.problem ? TaskPhase::failed(folder.problem->text) : TaskPhase::done();
        },
        [this] { evaluateRecommendations(); });
}

void AppModel::loadTrash(bool force) {
    // A forced reload asked while a listing runs (a put-back, a second cleanup) may change what
    // that listing read: it runs once more when the running one ends.
    if (trashPhase_.isRunning()) {
        trashReloadWanted_ = trashReloadWanted_ || force;
        return;
    }
    if (!shouldLoad(trashPhase_, force)) return;
    setTrashPhase(TaskPhase::running());
    listTrash();
}

void AppModel::listTrash() {
    background([lister = services_.trashLister, home = home_,
                volumes = homeOverridden_ ? VolumeList{} : volumes_] { return lister(home, volumes); },
               [this](TrashList locations) {
                   // The listing may predate the request that came while it ran: list again and
                   // publish only the newer one.
                   if (std::exchange(trashReloadWanted_, false)) return listTrash();
                   setTrash(std::move(locations));
                   setTrashPhase(TaskPhase::done());
                   evaluateRecommendations();
               });
}

std::function<ApplicationSources()>
AppModel::applicationSources(platform::PlaceResolver::Sources places) const {
    return [home = home_, homeOnly = homeOverridden_, places = std::move(places)] {
        return homeOnly ? ApplicationSources::homeOnly(home, places)
                        : ApplicationSources::machine(home, AppInventory::defaultDirectories(), places);
    };
}

platform::PlaceResolver::Sources AppModel::placeSources() const {
    return {services_.volumeSources.procRoot, services_.volumeSources.space,
            services_.volumeSources.networkTimeout, services_.volumeSources.devDiskRoot};
}

void AppModel::loadApplicationInsides() {
    // The installations the home's folders name, read here without asking any mount that may
    // hang (a Desktop or a data folder behind one is taken as written) until the reading below
    // replaces them. A data folder such a mount holds is not followed there, so the user's
    // installation is also taken in each data folder the environment may name, as written.
    platform::PlaceResolver::Sources unasked = placeSources();
    unasked.space = nullptr;
    const ApplicationSources early = applicationSources(unasked)();
    applicationInsides_ = ApplicationInsides::written(early);
    for (const platform::XdgFolders& xdg : platform::XdgFolders::candidates(home_)) {
        ApplicationSources named = early;
        named.userFlatpak = xdg.data + "/flatpak";
        for (std::string& folder : ApplicationInsides::written(named))
            if (std::ranges::find(applicationInsides_, folder) == applicationInsides_.end())
                applicationInsides_.push_back(std::move(folder));
    }
    // The home's folders, declared installations and links are read off this thread: one may lie
    // on a disk that does not answer.
    background([sources = applicationSources()] { return ApplicationInsides::folders(sources()); },
               [this](std::vector<std::string> folders) {
                   if (folders == applicationInsides_) return;
                   applicationInsides_ = std::move(folders);
                   emit applicationInsidesChanged();
               });
}

namespace {

/// What `loadUserFolders` reads.
struct HomePlaces {
    platform::UserFolders folders;
    platform::UserFolders ownFolders;
    std::vector<std::string> leftOut;
    std::vector<LeftOutPlaces::OwnFolder> ownIdentities;
};

/// The home's Trash and thumbnail caches for each of `xdg`'s sets of base folders, each once.
std::vector<std::string> homeLeftOut(const std::string& home, const std::vector<platform::XdgFolders>& xdg) {
    std::vector<std::string> places;
    for (const platform::XdgFolders& folders : xdg)
        for (std::string& place : LeftOutPlaces::of(home, {}, folders).excludedFolders)
            if (std::ranges::find(places, place) == places.end()) places.push_back(std::move(place));
    return places;
}

} // namespace

void AppModel::loadUserFolders() {
    // Until read, the searches leave out every place the Trash and the thumbnail caches may be.
    homeLeftOut_ = homeLeftOut(home_, platform::XdgFolders::candidates(home_));
    background(
        [home = home_, own = realHome_, overridden = homeOverridden_, places = placeSources(),
         ownPlaces = ownPlaces_] {
            const platform::XdgFolders xdg = platform::XdgFolders::of(home, places);
            const platform::UserFolders folders =
                platform::UserFolders::resolve(platform::UserFolders::readUserDirs(xdg.config), home, xdg,
                                               platform::ConfiguredFolder::machinePlaces(places));
            return HomePlaces{folders, overridden ? platform::UserFolders::of(own, places) : folders,
                              homeLeftOut(home, {xdg}),
                              LeftOutPlaces::identify(ownPlaces.folders, ownPlaces.files)};
        },
        [this](HomePlaces read) {
            userFolders_ = std::move(read.folders);
            ownUserFolders_ = std::move(read.ownFolders);
            homeLeftOut_ = std::move(read.leftOut);
            ownFolders_ = std::move(read.ownIdentities);
            emit userFoldersChanged();
            // With a history, its stored lists bring the built-in actions as read.
            if (!store_) setWorkflows(Workflow::builtIns(*ownUserFolders_));
        });
}

LeftOutPlaces AppModel::leftOutPlaces() const {
    LeftOutPlaces places{applicationInsides_, homeLeftOut_};
    // The program's own history and settings are never offered, as they are never removed.
    places.excludedFolders.insert(places.excludedFolders.end(), ownPlaces_.folders.begin(),
                                  ownPlaces_.folders.end());
    places.ownFiles = ownPlaces_.files;
    places.ownFolders = ownFolders_;
    return places;
}

void AppModel::loadApps(bool force) {
    load(
        appsPhase_, &AppModel::setAppsPhase, force,
        [sources = applicationSources()] {
            return InstalledInventory::discover(sources(), Localizer::locale()).listed();
        },
        [this](AppList apps) {
            setApps(std::move(apps));
            return TaskPhase::done();
        },
        [this] { enrichApps(apps_, 0); });
}

void AppModel::enrichApps(std::vector<InstalledApp> apps, size_t from) {
    if (from >= apps.size()) return;
    const size_t to = std::min(apps.size(), from + enrichmentBatch);
    std::vector<InstalledApp> batch(apps.begin() + static_cast<ptrdiff_t>(from),
                                    apps.begin() + static_cast<ptrdiff_t>(to));
    background(
        [batch = std::move(batch)] {
            std::vector<InstalledApp> enriched;
            for (const InstalledApp& app : batch) enriched.push_back(AppInventory::measure(app));
            return enriched;
        },
        [this, apps = std::move(apps), to](std::vector<InstalledApp> enriched) mutable {
            for (InstalledApp& copy : enriched) {
                const auto entry = std::ranges::find(apps_, copy.path, &InstalledApp::path);
                // An application that left the list meanwhile is not added back.
                if (entry != apps_.end())
                    replaceApp(static_cast<size_t>(entry - apps_.begin()), std::move(copy));
            }
            enrichApps(std::move(apps), to);
        });
}

void AppModel::loadAssociated(const InstalledApp& app) {
    if (associated_.contains(app.path)) return;
    background(
        [app, home = home_] {
            // An application not yet enriched has no signature, and its team's containers need one.
            const InstalledApp searched = app.signature ? app : AppInventory::measure(app);
            return AppInventory::associatedFiles(searched, home);
        },
        [this, path = app.path](std::vector<AssociatedFile> files) {
            setAssociatedEntry(path, std::move(files));
        });
}

void AppModel::loadLeftovers() {
    // Leftovers are looked for again on every ask, not only the first.
    load(
        leftoversPhase_, &AppModel::setLeftoversPhase, true,
        [sources = applicationSources(), home = home_, askRegistry = !homeOverridden_] {
            // Under a moved home, the applications of that home alone decide.
            const LeftoverFinder::Resolver resolver =
                askRegistry ? ApplicationRegistry(ApplicationRegistry::defaultSources()).resolver()
                            : LeftoverFinder::Resolver([](const std::string&) { return false; });
            return LeftoverFinder::findInHome(InstalledInventory::discover(sources(), Localizer::locale()),
                                              home, leftoverMinimum, resolver);
        },
        [this](LeftoverFinder::HomeSearch search) {
            leftoversNote_ = std::move(search.note);
            leftoversComplete_ = search.complete;
            setLeftovers(std::move(search.leftovers));
            return TaskPhase::done();
        },
        [] {});
}

} // namespace pelx
