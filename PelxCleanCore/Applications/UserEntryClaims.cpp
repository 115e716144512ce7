#include "Applications/UserEntryClaims.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "Applications/CommandWords.h"
#include "Applications/HomePrograms.h"
#include "Applications/StartingPlaces.h"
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

/// The Flatpak or Snap row whose entry `entry` is, when it lies in the folder Flatpak exports an
/// installation's entries to ("<installation>/exports/share/applications") or snapd's
/// ("<snapd>/desktop/applications"). A Flatpak's is named after its id, or else after the longest
/// id of that installation it starts with and a "." ("org.foo.Bar.Devel.Helper" is
/// "org.foo.Bar.Devel"'s, never "org.foo.Bar"'s).
InstalledApp* exporter(std::vector<InstalledApp>& apps, const InstalledApp& entry, EntryLaunches& places,
                       const ApplicationSources& sources) {
    static constexpr std::string_view flatpakExports = "/exports/share/applications";
    const std::string folder = parentPath(entry.path);
    if (!sources.snapd.empty() && folder == joinedPath(sources.snapd, "desktop/applications"))
        return snapProviding(apps, entry.bundleID);
    if (!folder.ends_with(flatpakExports)) return nullptr;
    const std::string installation =
        realPath(places, folder.substr(0, folder.size() - flatpakExports.size()));
    InstalledApp* owner = nullptr;
    for (InstalledApp& app : apps) {
        if (app.source != AppSource::flatpak || app.bundleID.empty()) continue;
        const bool exact = entry.bundleID == app.bundleID;
        const bool longer = entry.bundleID.starts_with(app.bundleID + ".") &&
                            (!owner || app.bundleID.size() > owner->bundleID.size());
        if ((exact || longer) && realPath(places, parentPath(parentPath(app.path))) == installation) {
            owner = &app;
            if (exact) break;
        }
    }
    return owner;
}

/// True when `program` is a path outside every one of `homes` (the home as written and where it
/// leads), or when there is no home.
bool isOutside(const std::string& program, const std::vector<std::string>& homes) {
    return program.starts_with('/') && std::ranges::none_of(homes, [&](const std::string& home) {
               return !home.empty() && isAtOrUnder(program, home);
           });
}

/// What every entry, AppImage, link in the user's program folders and other place that starts
/// programs (`StartingPlaces`) may start, for telling whose a home folder is. The entries come
/// first: of several that cannot all be read, the user is told of an entry before another place.
std::vector<EntryLaunches::Launch> everythingStarted(const std::vector<InstalledApp>& apps,
                                                     const Launches& launches, EntryLaunches& places,
                                                     const std::vector<EntryLaunches::Launch>& links,
                                                     std::vector<EntryLaunches::Launch> elsewhere) {
    std::vector<EntryLaunches::Launch> started;
    for (const auto& [path, launch] : launches) started.emplace_back(launch).from = path;
    started.insert(started.end(), links.begin(), links.end());
    started.insert(started.end(), std::make_move_iterator(elsewhere.begin()),
                   std::make_move_iterator(elsewhere.end()));
    for (const InstalledApp& app : apps) {
        if (app.source != AppSource::appImage) continue;
        const std::string real = realPath(places, app.path);
        EntryLaunches::Launch image;
        image.program = real;
        image.named = app.path;
        image.paths = {app.path, real};
        started.push_back(std::move(image));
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

/// True when `file`, run by a runtime, is a program that may have a folder of its own: a Java
/// archive or a Windows program.
bool isRuntimeProgram(const std::string& file) {
    const std::string name = lowercased(lastPathComponent(file));
    return name.ends_with(".jar") || name.ends_with(".exe");
}

/// True when `path` itself (a link not followed) is owned by `owner`: a file of another user, in a
/// folder the user shares, is never theirs to move.
bool isOwnedBy(const std::string& path, uid_t owner) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && status.st_uid == owner;
}

/// What the entry at `path` is when it is one of the user's own: in their applications folder, directly
/// in their autostart folder or on their Desktop (wherever its line leads, a shared folder too),
/// and owned by them; nothing otherwise. No other entry is ever taken.
std::optional<InstalledApp::Starter> usersEntry(const std::string& path, const ApplicationSources& sources) {
    const std::string folder = parentPath(path);
    std::optional<InstalledApp::Starter> kind;
    if (!sources.userDesktopFolder.empty() && isStrictlyUnder(path, sources.userDesktopFolder))
        kind = InstalledApp::Starter::menuEntry;
    else if (!sources.userAutostartFolder.empty() && folder == sources.userAutostartFolder)
        kind = InstalledApp::Starter::startupEntry;
    else if (!sources.desktopFolder.empty() && folder == sources.desktopFolder)
        kind = InstalledApp::Starter::desktopLauncher;
    return kind && isOwnedBy(path, sources.owner) ? kind : std::nullopt;
}

/// True when the word noted open at `start` (`Launch::openStarts`: any path starting with it) may
/// lead somewhere in one of `homes` outside `folder`.
bool mayLeadOutOf(const std::string& start, const std::string& folder,
                  const std::vector<std::string>& homes) {
    if (start.starts_with(folder + "/")) return false;
    return std::ranges::any_of(homes, [&](const std::string& home) {
        return !home.empty() && (isAtOrUnder(start, home) || home.starts_with(start));
    });
}

/// True when `launch` starts `program` and nothing else: every file it names lies in the
/// program's own `folder` or is a launcher of others (`env`, a shell...), every place in the
/// home it names lies in that folder or is a link on the way to a file there, and no word of it
/// that cannot be spelled out may lead into the home outside that folder.
bool startsOnly(const EntryLaunches::Launch& launch, const std::string& program, const std::string& folder,
                const std::vector<std::string>& homes) {
    // An entry whose reading is unknown may start more than it shows.
    if (launch.unknown || launch.program != program) return false;
    std::set<std::string> toFolder;
    for (const EntryLaunches::File& file : launch.files) {
        if (isAtOrUnder(file.path, folder)) {
            toFolder.insert(file.named);
            toFolder.insert(file.links.begin(), file.links.end());
        } else if (!CommandWords::isLauncher(lastPathComponent(file.path)) &&
                   !CommandWords::isLauncher(lastPathComponent(file.named))) {
            return false;
        }
    }
    return std::ranges::all_of(launch.paths,
                               [&](const std::string& path) {
                                   return isOutside(path, homes) || isAtOrUnder(path, folder) ||
                                          toFolder.contains(path);
                               }) &&
           std::ranges::none_of(launch.openStarts,
                                [&](const std::string& start) { return mayLeadOutOf(start, folder, homes); });
}

/// True when `launch` starts `program` and no other program: each file a command of it starts is
/// the program, a launcher of others or a file of the program's own `folder`. What it is given
/// (a document of the home) is no program; a reading that is unknown may start more.
bool startsNoOther(const EntryLaunches::Launch& launch, const std::string& program,
                   const std::string& folder) {
    if (launch.unknown || launch.program != program) return false;
    return std::ranges::all_of(launch.started, [&](const std::string& file) {
        return file == program || isAtOrUnder(file, folder) ||
               CommandWords::isLauncher(lastPathComponent(file));
    });
}

/// The entries read, by the program each starts (`Launch::program`), in the order of their paths.
using LaunchesByProgram = std::unordered_map<std::string, std::vector<const Launches::value_type*>>;

/// What starts the program `program` of `row` (its own `folder`) and nothing without it: the
/// user's other entries that start it alone and the user's links to its file or to its own
/// command-line script (`HomePrograms::runsOwnScript`) (`starters`). Only the entries starting
/// the program are looked at, so that every row's costs no more than its own.
void addStarters(InstalledApp& row, const std::string& program, const LaunchesByProgram& launches,
                 const std::vector<EntryLaunches::Launch>& links, const HomePrograms& programs,
                 const ApplicationSources& sources, const std::vector<std::string>& homes, size_t* looked) {
    const auto starting = launches.find(program);
    if (starting != launches.end())
        for (const auto* entry : starting->second) {
            if (looked) ++*looked;
            const auto& [path, launch] = *entry;
            const auto kind = path == row.path ? std::nullopt : usersEntry(path, sources);
            if (kind && startsOnly(launch, program, row.companion, homes)) {
                row.starters.push_back(path);
                row.starterKinds.push_back(*kind);
            }
        }
    for (const EntryLaunches::Launch& link : links)
        if (link.named && (link.program == program || programs.runsOwnScript(link, row.companion, program)) &&
            isOwnedBy(*link.named, sources.owner)) {
            row.starters.push_back(*link.named);
            row.starterKinds.push_back(InstalledApp::Starter::link);
        }
}

} // namespace

void apply(std::vector<InstalledApp>& apps, const Launches& launches, EntryLaunches& places,
           const ApplicationSources& sources, size_t* startersLooked) {
    const std::vector<std::string> homes = {sources.home, realPath(places, sources.home)};
    StartingPlaces::Started elsewhere = StartingPlaces::read(sources, places, homes);
    const std::vector<EntryLaunches::Launch> links = std::move(elsewhere.links);
    const std::optional<HomePrograms> programs =
        sources.home.empty() ? std::nullopt
                             : std::optional(HomePrograms(sources.home, sources.owner,
                                                          everythingStarted(apps, launches, places, links,
                                                                            std::move(elsewhere.elsewhere)),
                                                          {}, sources.places, {}, &places));
    const std::string flatpakPlace = sources.userFlatpak.empty() ? "" : realPath(places, sources.userFlatpak);
    std::vector<std::pair<InstalledApp*, std::string>> ownPrograms; // with their real file
    std::set<std::string> claimed;                                  // rows that belong to another application
    std::list<InstalledApp> linkedImages;                           // AppImages started through a link
    std::map<std::string, InstalledApp*> programRows;               // a home program's first entry row
    // What Flatpak and snapd export to a data folder is that application's row; never taken.
    for (InstalledApp& app : apps)
        if (app.source == AppSource::package)
            if (InstalledApp* owner = exporter(apps, app, places, sources)) {
                owner->listed = owner->listed || app.listed;
                claimed.insert(app.path);
            }
    // The row of each program outside the home a listed entry starts (a package's first), for the
    // hidden entries (a URL handler) that start it too.
    std::map<std::string, InstalledApp*> startedBy;
    const auto programOf = [&](const InstalledApp& app) -> std::optional<std::string> {
        const auto found = launches.find(app.path);
        if (found == launches.end() || !found->second.program ||
            CommandWords::isLauncher(lastPathComponent(*found->second.program)))
            return std::nullopt;
        return found->second.program;
    };
    for (InstalledApp& app : apps)
        if (app.source == AppSource::package && app.listed && !claimed.contains(app.path))
            if (const auto program = programOf(app)) startedBy.emplace(*program, &app);
    // Listed entries first, then the shortest id: of several entries of one program the plain one
    // ("firefox", not "firefox-private" nor a hidden URL handler) keeps the row and names it.
    std::vector<InstalledApp*> userEntries;
    for (InstalledApp& app : apps)
        if (app.source == AppSource::desktopEntry) userEntries.push_back(&app);
    std::ranges::stable_sort(userEntries, {}, [](const InstalledApp* app) {
        return std::pair(!app->listed, app->bundleID.size());
    });
    for (InstalledApp* row : userEntries) {
        InstalledApp& app = *row;
        // The row goes; its owner keeps the entry and shows when the entry did.
        const auto join = [&](InstalledApp& owner) {
            if (owner.companion != app.path) owner.entries.push_back(app.path);
            owner.listed = owner.listed || app.listed;
            claimed.insert(app.path);
        };
        const auto found = launches.find(app.path);
        std::optional<std::string> started = found == launches.end() ? std::nullopt : found->second.program;
        // A file a runtime runs is judged as a program only when it is one (an archive of Java's,
        // a Windows program); a script is sized and named, never its folder's.
        if (!app.runtime.empty())
            started = isRuntimeProgram(app.program) ? std::optional(app.program) : std::nullopt;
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
                // Two entries of one program are one row: the later joins the first when it starts
                // the program alone. One starting something else too (a sync after it, a second
                // program) is no entry of the program's: a row of its own, naming the folder.
                const std::string key = program->own ? program->path : *started;
                if (const auto first = programRows.find(key); first != programRows.end()) {
                    if (!app.runtime.empty() || startsNoOther(found->second, *started, program->path))
                        join(*first->second);
                    else
                        app.programFolder = program->path;
                    continue;
                }
                programRows.emplace(key, &app);
                if (!program->own) {
                    app.programFolder = program->path;
                    app.programFolderUnread = program->unknownEntry;
                    app.programFolderUnreadFrom = program->unknownFrom;
                    app.programFolderUnreadWhy = program->unknownWhy;
                    app.sizePath = program->size;
                } else if (program->manager.empty()) {
                    app.companion = program->path;
                    ownPrograms.emplace_back(&app, *started);
                } else {
                    app.manager = program->manager;
                    app.sizePath = program->path;
                }
                continue;
            }
        }
        if (!app.runtime.empty() && app.sizePath.empty()) app.sizePath = app.program;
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
        } else if (const auto program = programOf(app)) {
            // A hidden entry starting a listed row's program is part of that row.
            const auto owner = startedBy.find(*program);
            if (app.listed)
                startedBy.emplace(*program, &app);
            else if (owner != startedBy.end())
                join(*owner->second);
        }
    }
    LaunchesByProgram byProgram;
    if (!ownPrograms.empty())
        for (const auto& entry : launches)
            if (entry.second.program) byProgram[*entry.second.program].push_back(&entry);
    for (const auto& [row, program] : ownPrograms)
        addStarters(*row, program, byProgram, links, *programs, sources, homes, startersLooked);
    std::erase_if(apps, [&](const InstalledApp& app) {
        return (app.source == AppSource::desktopEntry || app.source == AppSource::package) &&
               claimed.contains(app.path);
    });
    apps.insert(apps.end(), std::make_move_iterator(linkedImages.begin()),
                std::make_move_iterator(linkedImages.end()));
}

} // namespace pelx::UserEntryClaims
