#include "Applications/UserEntryClaims.h"

#include <algorithm>

#include "Applications/HomePrograms.h"
#include "Platform/Applications/DesktopEntry.h"

namespace pelx::UserEntryClaims {
namespace {

/// A Snap's desktop id is "<snap name>_<app name>"; a Snap name never holds "_".
bool isSnapDesktopId(const std::string& id, const std::set<std::string>& snapNames) {
    const size_t underscore = id.find('_');
    return underscore != std::string::npos && underscore + 1 < id.size() &&
           snapNames.contains(id.substr(0, underscore));
}

/// What each application starts, for telling whose a home folder is.
std::vector<std::vector<std::string>> startedCommands(const std::vector<InstalledApp>& apps) {
    std::vector<std::vector<std::string>> commands;
    for (const InstalledApp& app : apps) {
        if (app.source == AppSource::appImage) commands.push_back({app.path});
        if (app.source != AppSource::desktopEntry && app.source != AppSource::package) continue;
        const auto entry = DesktopEntry::read(app.path, "");
        if (auto command = entry ? entry->command() : std::nullopt) commands.push_back(std::move(*command));
    }
    return commands;
}

} // namespace

void apply(InstalledInventory& inventory, const ApplicationSources& sources) {
    std::vector<InstalledApp>& apps = inventory.apps;
    const std::optional<HomePrograms> programs =
        sources.home.empty()
            ? std::nullopt
            : std::optional(HomePrograms(sources.home, sources.owner, startedCommands(apps)));
    std::vector<std::string> claimed; // rows that belong to another application
    for (InstalledApp& app : apps) {
        if (app.source != AppSource::desktopEntry) continue;
        if (inventory.flatpakIds.contains(app.bundleID) ||
            isSnapDesktopId(app.bundleID, inventory.snapNames)) {
            claimed.push_back(app.path);
            continue;
        }
        const auto entry = DesktopEntry::read(app.path, "");
        const auto command = entry ? entry->command() : std::nullopt;
        if (!command || HomePrograms::isWrapper(command->front())) continue;
        const auto image = std::ranges::find_if(apps, [&](const InstalledApp& other) {
            return other.source == AppSource::appImage && other.path == command->front();
        });
        if (image != apps.end()) {
            if (image->companion.empty()) {
                image->companion = app.path;
                image->name = app.name;
            }
            claimed.push_back(app.path);
            continue;
        }
        const auto program = programs ? programs->of(*command, app.name) : std::nullopt;
        if (!program) continue;
        if (!program->own) {
            app.programFolder = program->path;
        } else if (program->manager.empty()) {
            app.companion = program->path;
        } else {
            app.manager = program->manager;
            app.sizePath = program->path;
        }
    }
    std::erase_if(apps, [&](const InstalledApp& app) {
        return app.source == AppSource::desktopEntry && std::ranges::find(claimed, app.path) != claimed.end();
    });
}

} // namespace pelx::UserEntryClaims
