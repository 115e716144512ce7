#include "Applications/UnitPlaces.h"

#include <fnmatch.h>

#include <algorithm>
#include <set>

#include "Applications/OpenWords.h"
#include "Applications/UnitCommands.h"
#include "Platform/Files/PathComponents.h"

namespace pelx::UnitPlaces {
namespace {

using Launch = StartingPlaceFiles::Launch;

/// True for a folder of a unit's dependencies ("default.target.wants"): links to the units it
/// starts with it, by their names.
bool isDependencyFolder(std::string_view name) {
    return name.ends_with(".wants") || name.ends_with(".requires") || name.ends_with(".upholds");
}

/// The files `path` names: itself, or what a pattern in its last part matches; none when it is
/// not absolute.
std::vector<std::string> environmentFiles(StartingPlaceFiles& files, const std::string& path) {
    // systemd reads an absolute path only.
    if (!path.starts_with('/')) return {};
    const std::string name = lastPathComponent(path);
    if (!OpenWords::isPattern(path)) return {path};
    std::vector<std::string> found;
    if (OpenWords::isPattern(parentPath(path))) {
        files.untold(path, Launch::Unread::anywhere);
        return found;
    }
    for (const std::string& listed : files.names(parentPath(path)).value_or(std::vector<std::string>{}))
        if (::fnmatch(name.c_str(), listed.c_str(), FNM_PERIOD) == 0)
            found.push_back(joinedPath(parentPath(path), listed));
    return found;
}

/// True when `entry`'s command or the folder it starts in names a place in the home.
bool namesTheHome(const StartingPlaceFiles& files, const DesktopEntry& entry) {
    return std::ranges::any_of(files.homes, [&](const std::string& home) {
        return !home.empty() && ((entry.exec && entry.exec->find(home) != std::string::npos) ||
                                 (entry.workingFolder && isAtOrUnder(*entry.workingFolder, home)));
    });
}

/// The commands of the unit file at `path`, named `name` (an instance's, `instance`), with its
/// drop-ins in every unit folder and what its environment files assign. When `reachingHome`,
/// only the commands that name the home (or start in it) count.
void unit(StartingPlaceFiles& files, const std::string& path, const std::string& name,
          const std::string& instance, bool reachingHome) {
    std::optional<std::string> text = files.text(path);
    if (!text) return;
    std::vector<std::string> dropInNames = {name};
    if (!instance.empty())
        dropInNames.push_back(name.substr(0, name.find('@') + 1) + name.substr(name.rfind('.')));
    for (const auto* folders : {&files.sources.unitFolders, &files.sources.systemUnitFolders})
        for (const std::string& folder : *folders)
            for (const std::string& dropInName : dropInNames) {
                const std::string dropIns = joinedPath(folder, dropInName + ".d");
                const auto place = files.reading.place(dropIns);
                if (place && (!place->exists || !place->isFolder)) continue;
                for (const std::string& dropIn : files.names(dropIns).value_or(std::vector<std::string>{}))
                    if (dropIn.ends_with(".conf"))
                        if (const auto more = files.text(joinedPath(dropIns, dropIn))) *text += "\n" + *more;
            }
    const UnitCommands::User user{files.sources.home, lastPathComponent(files.sources.home),
                                  std::to_string(files.sources.owner)};
    UnitCommands::Given given{instance, {}};
    for (const UnitCommands::EnvironmentFile& file : UnitCommands::environmentFiles(*text, user))
        for (const std::string& found : environmentFiles(files, file.path))
            if (const auto assignments = files.text(found)) {
                std::vector<std::string> more = UnitCommands::environmentOf(*assignments);
                given.environment.insert(given.environment.end(), more.begin(), more.end());
            }
    for (const DesktopEntry& entry : UnitCommands::of(*text, user, given))
        if (!reachingHome || namesTheHome(files, entry))
            files.launches.push_back(files.readEntry(entry, path));
}

/// The system's unit named `name` as systemd finds it: the first system unit folder holding it,
/// or for a template's instance ("a@b.service") its template ("a@.service").
void systemUnit(StartingPlaceFiles& files, const std::string& name, bool reachingHome) {
    const size_t at = name.find('@');
    const size_t dot = name.rfind('.');
    const bool instance = at != std::string::npos && dot != std::string::npos && at + 1 < dot;
    const std::string templateName = instance ? name.substr(0, at + 1) + name.substr(dot) : "";
    for (const std::string& candidate : {name, templateName}) {
        if (candidate.empty()) continue;
        for (const std::string& folder : files.sources.systemUnitFolders) {
            const std::string path = joinedPath(folder, candidate);
            const auto place = files.reading.place(path);
            if (!place) return files.untold(path);
            if (!place->exists || place->isFolder) continue;
            return unit(files, path, name, candidate == name ? "" : name.substr(at + 1, dot - at - 1),
                        reachingHome);
        }
    }
}

} // namespace

void read(StartingPlaceFiles& files) {
    std::set<std::string> seen;     // the units' names
    std::vector<std::string> named; // the system's units the user enables or changes
    for (const std::string& folder : files.sources.unitFolders)
        for (const std::string& name : files.names(folder).value_or(std::vector<std::string>{})) {
            const std::string path = joinedPath(folder, name);
            if (isDependencyFolder(name)) {
                for (const std::string& link : files.names(path).value_or(std::vector<std::string>{}))
                    named.push_back(link);
            } else if (name.ends_with(".d")) {
                named.push_back(name.substr(0, name.size() - 2));
            } else {
                seen.insert(name);
                unit(files, path, name, {}, false);
            }
        }
    for (const std::string& name : named)
        if (seen.insert(name).second) systemUnit(files, name, false);
    for (const std::string& folder : files.sources.systemUnitFolders)
        for (const std::string& name : files.names(folder).value_or(std::vector<std::string>{}))
            if (isDependencyFolder(name))
                for (const std::string& link :
                     files.names(joinedPath(folder, name)).value_or(std::vector<std::string>{}))
                    if (seen.insert(link).second) systemUnit(files, link, true);
}

} // namespace pelx::UnitPlaces
