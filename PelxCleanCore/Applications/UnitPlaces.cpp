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

/// The drop-in folders' names for the unit `name` (`templateName`: its template's, or empty), least
/// specific first, as systemd looks for them: its type's ("service.d"), those of each prefix of its
/// name up to a dash ("a-.service.d", then "a-b-.service.d" for "a-b-c.service"), its template's,
/// its own.
std::vector<std::string> dropInFolderNames(const std::string& name, const std::string& templateName) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {name + ".d"};
    const std::string suffix = name.substr(dot);
    std::vector<std::string> names = {suffix.substr(1) + ".d"};
    const std::string prefix = name.substr(0, std::min(name.find('@'), dot));
    for (size_t dash = prefix.find('-', 1); dash != std::string::npos; dash = prefix.find('-', dash + 1))
        names.push_back(prefix.substr(0, dash + 1) + suffix + ".d");
    if (!templateName.empty()) names.push_back(templateName + ".d");
    names.push_back(name + ".d");
    return names;
}

/// True when the drop-in folder for `unit` ("service", "a-.service") applies to units of other
/// names: every unit of a type, or every unit named with a prefix.
bool isSharedDropIn(std::string_view unit) {
    const size_t dot = unit.rfind('.');
    return dot == std::string_view::npos || (dot > 0 && unit[dot - 1] == '-');
}

/// The commands of the unit text `text` read from `path` (an instance's, `instance`), with what its
/// environment files assign. When `reachingHome`, only the commands that name the home (or start
/// in it) count.
void commands(StartingPlaceFiles& files, const std::string& text, const std::string& path,
              const std::string& instance, bool reachingHome) {
    const UnitCommands::User user{files.sources.home, lastPathComponent(files.sources.home),
                                  std::to_string(files.sources.owner)};
    UnitCommands::Given given{instance, {}};
    for (const UnitCommands::EnvironmentFile& file : UnitCommands::environmentFiles(text, user))
        for (const std::string& found : environmentFiles(files, file.path))
            if (const auto assignments = files.text(found)) {
                std::vector<std::string> more = UnitCommands::environmentOf(*assignments);
                given.environment.insert(given.environment.end(), more.begin(), more.end());
            }
    for (const DesktopEntry& entry : UnitCommands::of(text, user, given))
        if (!reachingHome || namesTheHome(files, entry))
            files.launches.push_back(files.readEntry(entry, path));
}

/// The commands of the unit file at `path`, named `name` (an instance's, `instance`), with its
/// drop-ins in every unit folder. When `reachingHome`, only the commands that name the home (or
/// start in it) count.
void unit(StartingPlaceFiles& files, const std::string& path, const std::string& name,
          const std::string& instance, bool reachingHome) {
    std::optional<std::string> text = files.text(path);
    if (!text) return;
    const std::string templateName =
        instance.empty() ? "" : name.substr(0, name.find('@') + 1) + name.substr(name.rfind('.'));
    for (const std::string& dropInName : dropInFolderNames(name, templateName))
        for (const auto* folders : {&files.sources.unitFolders, &files.sources.systemUnitFolders})
            for (const std::string& folder : *folders) {
                const std::string dropIns = joinedPath(folder, dropInName);
                const auto place = files.reading.place(dropIns);
                if (place && (!place->exists || !place->isFolder)) continue;
                for (const std::string& dropIn : files.names(dropIns).value_or(std::vector<std::string>{}))
                    if (dropIn.ends_with(".conf"))
                        if (const auto more = files.text(joinedPath(dropIns, dropIn))) *text += "\n" + *more;
            }
    commands(files, *text, path, instance, reachingHome);
}

/// The drop-ins of the shared drop-in folder `folder`, each read on its own: they apply to units
/// this reading may not read (every service the manager runs), so what they start counts whatever
/// unit they join.
void sharedDropIns(StartingPlaceFiles& files, const std::string& folder, bool reachingHome) {
    for (const std::string& name : files.names(folder).value_or(std::vector<std::string>{}))
        if (name.ends_with(".conf")) {
            const std::string path = joinedPath(folder, name);
            if (const auto text = files.text(path)) commands(files, *text, path, {}, reachingHome);
        }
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
                const std::string unitName = name.substr(0, name.size() - 2);
                if (isSharedDropIn(unitName))
                    sharedDropIns(files, path, false);
                else
                    named.push_back(unitName);
            } else {
                seen.insert(name);
                unit(files, path, name, {}, false);
            }
        }
    for (const std::string& name : named)
        if (seen.insert(name).second) systemUnit(files, name, false);
    for (const std::string& folder : files.sources.systemUnitFolders)
        for (const std::string& name : files.names(folder).value_or(std::vector<std::string>{})) {
            const std::string path = joinedPath(folder, name);
            if (isDependencyFolder(name)) {
                for (const std::string& link : files.names(path).value_or(std::vector<std::string>{}))
                    if (seen.insert(link).second) systemUnit(files, link, true);
            } else if (name.ends_with(".d") &&
                       isSharedDropIn(std::string_view(name).substr(0, name.size() - 2))) {
                sharedDropIns(files, path, true);
            }
        }
}

} // namespace pelx::UnitPlaces
