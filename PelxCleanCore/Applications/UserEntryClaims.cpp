#include "Applications/UserEntryClaims.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <set>

#include "Applications/HomePrograms.h"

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

/// What each application starts, for telling whose a home folder is.
std::vector<std::vector<std::string>> startedCommands(const std::vector<InstalledApp>& apps,
                                                      const Commands& commands) {
    std::vector<std::vector<std::string>> started;
    for (const InstalledApp& app : apps) {
        if (app.source == AppSource::appImage) started.push_back({app.path});
        if (app.source != AppSource::desktopEntry && app.source != AppSource::package) continue;
        if (const auto command = commands.find(app.path); command != commands.end())
            started.push_back(command->second);
    }
    return started;
}

} // namespace

void apply(std::vector<InstalledApp>& apps, const Commands& commands, const ApplicationSources& sources) {
    const std::optional<HomePrograms> programs =
        sources.home.empty()
            ? std::nullopt
            : std::optional(HomePrograms(sources.home, sources.owner, startedCommands(apps, commands)));
    std::set<std::string> claimed;                    // rows that belong to another application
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
        const auto found = commands.find(app.path);
        const std::vector<std::string>* command = found == commands.end() ? nullptr : &found->second;
        if (command && !HomePrograms::isWrapper(command->front())) {
            const auto image = std::ranges::find_if(apps, [&](const InstalledApp& other) {
                return other.source == AppSource::appImage && other.path == command->front();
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
            if (const auto program = programs ? programs->of(*command, app.name) : std::nullopt) {
                // Two entries of one program are one row: the later joins the first.
                const std::string key = program->own ? program->path : command->front();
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
}

} // namespace pelx::UserEntryClaims
