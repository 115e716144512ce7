#include "Applications/UserEntryClaims.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <optional>
#include <set>

#include "Applications/HomePrograms.h"
#include "Base/Utf8.h"
#include "Platform/Applications/AppImageFile.h"
#include "Platform/Files/PathComponents.h"

namespace pelx::UserEntryClaims {
namespace {

InstalledApp* rowOf(std::vector<InstalledApp>& apps, AppSource source, const std::string& id) {
    const auto row = std::ranges::find_if(
        apps, [&](const InstalledApp& app) { return app.source == source && app.bundleID == id; });
    return row == apps.end() ? nullptr : &*row;
}

/// The Snap row whose desktop id `id` is, when the Snap provides it. snapd exports
/// meta/gui/<file>.desktop as "<snap>_<file>.desktop", "<snap>+<key>_<file>.desktop" for the
/// instance "<snap>_<key>"; a Snap name never holds "_" or "+".
InstalledApp* snapProviding(std::vector<InstalledApp>& apps, const std::string& id) {
    const size_t underscore = id.find('_');
    if (underscore == std::string::npos || underscore == 0 || underscore + 1 == id.size()) return nullptr;
    std::string instance = id.substr(0, underscore);
    if (const size_t plus = instance.find('+'); plus != std::string::npos) instance[plus] = '_';
    InstalledApp* snap = rowOf(apps, AppSource::snap, instance);
    if (!snap || snap->build.empty()) return nullptr;
    const std::string provided =
        snap->path + "/" + snap->build + "/meta/gui/" + id.substr(underscore + 1) + ".desktop";
    struct stat status {};
    if (::lstat(provided.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
    return snap;
}

/// Where `path` leads (an AppImage row's file, the Flatpak installation), else `path` itself.
std::string realPath(EntryLaunches& places, const std::string& path) {
    const auto place = places.place(path);
    return place && place->exists ? place->path : path;
}

/// What every entry and AppImage may start, for telling whose a home folder is.
std::vector<EntryLaunches::Launch> everythingStarted(const std::vector<InstalledApp>& apps,
                                                     const Launches& launches, EntryLaunches& places) {
    std::vector<EntryLaunches::Launch> started;
    for (const auto& [path, launch] : launches) started.push_back(launch);
    for (const InstalledApp& app : apps) {
        if (app.source != AppSource::appImage) continue;
        const std::string real = realPath(places, app.path);
        started.push_back(EntryLaunches::Launch{real, app.path, {app.path, real}, {}, {}, {}, false});
    }
    return started;
}

/// True when the AppImage at `path` (no link on its way) may be moved as the user's program: the
/// test an AppImage in a program folder passes.
bool isOwnAppImage(const std::string& path, uid_t owner) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != owner)
        return false;
    const auto mount = HomePrograms::mountID(path);
    return mount && mount == HomePrograms::mountID(parentPath(path)) && AppImageFile::isAppImage(path);
}

/// The row of an AppImage an entry starts through a link (`launch.named`): the real file with the
/// link beside it when the file is the user's to move, else the link alone, sized and named as the
/// file. Nothing when the program is no AppImage or no link was on the way.
std::optional<InstalledApp> linkedAppImage(const EntryLaunches::Launch& launch, const InstalledApp& entry,
                                           uid_t owner) {
    if (!launch.program || !launch.named || *launch.named == *launch.program ||
        !AppImageFile::isAppImage(*launch.program))
        return std::nullopt;
    InstalledApp image;
    image.bundleID = repairedUtf8(lastPathComponent(*launch.named));
    image.name = entry.name;
    image.source = AppSource::appImage;
    image.signature = entry.signature;
    image.listed = false; // shown when its entry is
    if (isOwnAppImage(*launch.program, owner)) {
        image.path = *launch.program;
        // The link goes with it when it is the user's too (not one a system folder keeps).
        struct stat status {};
        if (::lstat(launch.named->c_str(), &status) == 0 && status.st_uid == owner)
            image.companion = *launch.named;
    } else {
        image.path = *launch.named;
        image.sizePath = *launch.program;
        image.programFolder = *launch.program;
    }
    return image;
}

/// True when `program` is a path outside every one of `homes` (the home as written and where it
/// leads), or when there is no home.
bool isOutside(const std::string& program, const std::vector<std::string>& homes) {
    return program.starts_with('/') && std::ranges::none_of(homes, [&](const std::string& home) {
               return !home.empty() && isAtOrUnder(program, home);
           });
}

} // namespace

void apply(std::vector<InstalledApp>& apps, const Launches& launches, EntryLaunches& places,
           const ApplicationSources& sources) {
    const std::optional<HomePrograms> programs =
        sources.home.empty()
            ? std::nullopt
            : std::optional(HomePrograms(sources.home, sources.owner,
                                         everythingStarted(apps, launches, places), {}, sources.places));
    const std::string flatpakPlace = sources.userFlatpak.empty() ? "" : realPath(places, sources.userFlatpak);
    const std::vector<std::string> homes = {sources.home, realPath(places, sources.home)};
    std::set<std::string> claimed;                    // rows that belong to another application
    std::list<InstalledApp> linkedImages;             // AppImages started through a link
    std::map<std::string, InstalledApp*> programRows; // a home program's first entry row
    // The shortest id first: of several entries of one program the plain one ("firefox", not
    // "firefox-private") keeps the row and names it.
    std::vector<InstalledApp*> userEntries;
    for (InstalledApp& app : apps)
        if (app.source == AppSource::desktopEntry) userEntries.push_back(&app);
    std::ranges::stable_sort(userEntries, {}, [](const InstalledApp* app) { return app->bundleID.size(); });
    for (InstalledApp* row : userEntries) {
        InstalledApp& app = *row;
        // The row goes; its owner keeps the entry and shows when the entry did.
        const auto join = [&](InstalledApp& owner) {
            if (owner.companion != app.path) owner.entries.push_back(app.path);
            owner.listed = owner.listed || app.listed;
            claimed.insert(app.path);
        };
        const auto found = launches.find(app.path);
        const std::optional<std::string> started =
            found == launches.end() ? std::nullopt : found->second.program;
        if (started) {
            const auto image = std::ranges::find_if(apps, [&](const InstalledApp& other) {
                return other.source == AppSource::appImage &&
                       (other.path == *started || realPath(places, other.path) == *started);
            });
            if (image != apps.end()) {
                // The first entry (an integration tool's) names the AppImage and goes with it.
                if (image->companion.empty()) {
                    image->companion = app.path;
                    image->name = app.name;
                }
                join(*image);
                continue;
            }
            if (const auto linked = std::ranges::find(linkedImages, *started, &InstalledApp::sizePath);
                linked != linkedImages.end()) {
                join(*linked);
                continue;
            }
            if (auto linked = linkedAppImage(found->second, app, sources.owner)) {
                // Found again by its real file, whichever way it is kept.
                if (linked->sizePath.empty()) linked->sizePath = *started;
                join(linkedImages.emplace_back(std::move(*linked)));
                continue;
            }
            // What the user's Flatpak installation exports is the Flatpak's, never a program of
            // the home, though it lies there.
            const bool flatpaks = !flatpakPlace.empty() && isAtOrUnder(*started, flatpakPlace);
            if (const auto program =
                    programs && !flatpaks ? programs->of({*started}, app.name) : std::nullopt) {
                // Two entries of one program are one row: the later joins the first.
                const std::string key = program->own ? program->path : *started;
                if (const auto first = programRows.find(key); first != programRows.end()) {
                    join(*first->second);
                    continue;
                }
                programRows.emplace(key, &app);
                if (!program->own) {
                    app.programFolder = program->path;
                    app.sizePath = program->size;
                } else if (program->manager.empty()) {
                    app.companion = program->path;
                } else {
                    app.manager = program->manager;
                    app.sizePath = program->path;
                }
                continue;
            }
        }
        // A program outside the home is only named, and sized as its file: unknown while its disk
        // does not answer, the entry's own size once it is known to be missing.
        if (isOutside(app.program, homes)) {
            const auto place = places.place(app.program);
            if (!place || (place->exists && !place->isFolder)) app.sizePath = app.program;
        }
        if (InstalledApp* flatpak = rowOf(apps, AppSource::flatpak, app.bundleID)) {
            join(*flatpak);
        } else if (InstalledApp* snap = snapProviding(apps, app.bundleID)) {
            join(*snap);
        } else if (InstalledApp* package = rowOf(apps, AppSource::package, app.bundleID)) {
            // The menu shows the user's copy in place of the package's own entry.
            join(*package);
            package->name = app.name;
            package->listed = app.listed;
        }
    }
    std::erase_if(apps, [&](const InstalledApp& app) {
        return app.source == AppSource::desktopEntry && claimed.contains(app.path);
    });
    apps.insert(apps.end(), std::make_move_iterator(linkedImages.begin()),
                std::make_move_iterator(linkedImages.end()));
}

} // namespace pelx::UserEntryClaims
