#include "Applications/StartingPlaces.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <set>

#include "Applications/CustomActions.h"
#include "Applications/FileManagerActions.h"
#include "Applications/HomePrograms.h"
#include "Applications/OpenWords.h"
#include "Applications/UnitCommands.h"
#include "Base/Trimmed.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/RegularFile.h"

namespace pelx::StartingPlaces {
namespace {

// Unit files, service files and action files are a few KiB; a larger one is no such file.
constexpr uint64_t maximumFileBytes = 512u << 10;
// File managers' script menus nest a level or two; the bound only stops a hostile tree.
constexpr int maximumScriptDepth = 4;

using Launch = EntryLaunches::Launch;

/// The places being read into `launches`.
struct Places {
    const ApplicationSources& sources;
    EntryLaunches& reading;
    const std::vector<std::string>& homes;
    std::vector<Launch> launches{};

    /// Stands for what `path` may start when it cannot be read (`why`): anything anywhere. The
    /// place is its launch's only path.
    void untold(const std::string& path, Launch::Unread why = Launch::Unread::silentPlace) {
        Launch launch;
        launch.paths = {path};
        launch.texts = {path};
        launch.from = path;
        launch.markUnknown(why);
        launches.push_back(std::move(launch));
    }

    /// The names in `folder`; none when it is missing, nothing (and `untold`) when it cannot be
    /// listed or is on a mount that does not answer.
    std::optional<std::vector<std::string>> names(const std::string& folder) {
        const auto place = reading.place(folder);
        if (!place) {
            untold(folder);
            return std::nullopt;
        }
        if (!place->exists) return std::vector<std::string>{};
        if (!place->isFolder) return std::vector<std::string>{};
        auto listed = FolderListing::names(place->path);
        if (!listed) untold(folder);
        return listed;
    }

    /// The text of the file at `path` (its links followed); nothing when it is missing or no
    /// regular file, `untold` when it cannot be read.
    std::optional<std::string> text(const std::string& path) {
        const auto place = reading.place(path);
        if (!place) {
            untold(path);
            return std::nullopt;
        }
        struct stat status {};
        // The place answered: a look at what it is cannot wait.
        if (!place->exists || place->isFolder || ::stat(place->path.c_str(), &status) != 0 ||
            !S_ISREG(status.st_mode))
            return std::nullopt;
        auto read = RegularFile::read(place->path, maximumFileBytes, RegularFile::FinalLink::follow);
        if (!read) untold(path, Launch::Unread::unreadableScript);
        return read;
    }

    /// True when `path` leads to an executable regular file, as a shell or a file manager runs
    /// one; a link whose place cannot be told is `untold`.
    bool isProgram(const std::string& path) {
        const auto place = reading.place(path);
        if (!place) {
            untold(path);
            return false;
        }
        struct stat status {};
        return place->exists && !place->isFolder && ::stat(place->path.c_str(), &status) == 0 &&
               S_ISREG(status.st_mode) && (status.st_mode & 0111) != 0;
    }

    /// What `entry`, read from the file `from`, may start; `from` is named to the user when it
    /// cannot all be read.
    Launch readEntry(const DesktopEntry& entry, const std::string& from) {
        Launch launch = reading.of(entry);
        launch.from = from;
        return launch;
    }

    /// What the program at `path` starts, as an entry running it would.
    Launch runs(const std::string& path) {
        DesktopEntry entry;
        entry.type = "Application";
        entry.exec = DesktopEntry::execOf({path});
        return readEntry(entry, path);
    }

    /// The folder of the home's program folders the file `path` lies in, as written or where it
    /// leads: a program's own "bin" on the search path.
    std::optional<std::string> ownFolder(const std::string& path) {
        std::vector<std::string> places{path};
        if (const auto place = reading.place(path)) places.push_back(place->path);
        for (const std::string& home : homes)
            for (const std::string& place : places)
                if (auto folder = HomePrograms::programFolderOf(home, place)) return folder;
        return std::nullopt;
    }

    /// True when `launch` names a place in a program folder of the home other than `own`.
    bool namesAnother(const Launch& launch, const std::string& own) const {
        return std::ranges::any_of(launch.paths, [&](const std::string& path) {
            return std::ranges::any_of(homes, [&](const std::string& home) {
                const auto folder = HomePrograms::programFolderOf(home, path);
                return folder && !isAtOrUnder(*folder, own) && !isAtOrUnder(own, *folder);
            });
        });
    }

    void programFolder(const std::string& folder, std::set<std::string>& listed) {
        const auto place = reading.place(folder);
        if (place && place->isFolder && !listed.insert(place->path).second) return;
        for (const std::string& name : names(folder).value_or(std::vector<std::string>{})) {
            const std::string path = joinedPath(folder, name);
            if (!isProgram(path)) continue;
            Launch launch = runs(path);
            // A program's own file on the search path is that program's, unless it reaches
            // further or cannot be read.
            if (const auto own = ownFolder(path); own && !launch.unknown && !namesAnother(launch, *own))
                continue;
            launches.push_back(std::move(launch));
        }
    }

    /// A file the session runs or reads itself as shell text, whatever its mode.
    void sessionScript(const std::string& path) {
        const auto place = reading.place(path);
        if (!place) return untold(path);
        struct stat status {};
        // The place answered: a look at what it is cannot wait.
        if (!place->exists || place->isFolder || ::stat(place->path.c_str(), &status) != 0 ||
            !S_ISREG(status.st_mode))
            return;
        DesktopEntry entry;
        entry.type = "Application";
        entry.exec = DesktopEntry::execOf({"sh", path});
        launches.push_back(readEntry(entry, path));
    }

    void scriptFolder(const std::string& folder, int depth) {
        for (const std::string& name : names(folder).value_or(std::vector<std::string>{})) {
            const std::string path = joinedPath(folder, name);
            struct stat status {};
            // A submenu: its links are not followed, the scripts in it are.
            if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
                if (depth < maximumScriptDepth) scriptFolder(path, depth + 1);
                continue;
            }
            if (isProgram(path)) launches.push_back(runs(path));
        }
    }

    /// True for a folder of a unit's dependencies ("default.target.wants"): links to the units it
    /// starts with it, by their names.
    static bool isDependencyFolder(std::string_view name) {
        return name.ends_with(".wants") || name.ends_with(".requires") || name.ends_with(".upholds");
    }

    /// The user's units, each read (`unit`); then the system's units the user enables (a link in a
    /// dependency folder of theirs) or writes a drop-in for, read whole; then those the system
    /// enables for every user (a link in a dependency folder of a system unit folder), read only
    /// where their commands reach the home.
    void units() {
        std::set<std::string> read;     // the units' names
        std::vector<std::string> named; // the system's units the user enables or changes
        for (const std::string& folder : sources.unitFolders)
            for (const std::string& name : names(folder).value_or(std::vector<std::string>{})) {
                const std::string path = joinedPath(folder, name);
                if (isDependencyFolder(name)) {
                    for (const std::string& link : names(path).value_or(std::vector<std::string>{}))
                        named.push_back(link);
                } else if (name.ends_with(".d")) {
                    named.push_back(name.substr(0, name.size() - 2));
                } else {
                    read.insert(name);
                    unit(path, name, {}, false);
                }
            }
        for (const std::string& name : named)
            if (read.insert(name).second) systemUnit(name, false);
        for (const std::string& folder : sources.systemUnitFolders)
            for (const std::string& name : names(folder).value_or(std::vector<std::string>{}))
                if (isDependencyFolder(name))
                    for (const std::string& link :
                         names(joinedPath(folder, name)).value_or(std::vector<std::string>{}))
                        if (read.insert(link).second) systemUnit(link, true);
    }

    /// The system's unit named `name` as systemd finds it: the first system unit folder holding it,
    /// or for a template's instance ("a@b.service") its template ("a@.service").
    void systemUnit(const std::string& name, bool reachingHome) {
        const size_t at = name.find('@');
        const size_t dot = name.rfind('.');
        const bool instance = at != std::string::npos && dot != std::string::npos && at + 1 < dot;
        const std::string templateName = instance ? name.substr(0, at + 1) + name.substr(dot) : "";
        for (const std::string& candidate : {name, templateName}) {
            if (candidate.empty()) continue;
            for (const std::string& folder : sources.systemUnitFolders) {
                const std::string path = joinedPath(folder, candidate);
                const auto place = reading.place(path);
                if (!place) return untold(path);
                if (!place->exists || place->isFolder) continue;
                return unit(path, name, candidate == name ? "" : name.substr(at + 1, dot - at - 1),
                            reachingHome);
            }
        }
    }

    /// The commands of the unit file at `path`, named `name` (an instance's, `instance`), with its
    /// drop-ins in every unit folder and what its environment files assign. When `reachingHome`,
    /// only the commands that name the home (or start in it) count.
    void unit(const std::string& path, const std::string& name, const std::string& instance,
              bool reachingHome) {
        std::optional<std::string> text = this->text(path);
        if (!text) return;
        std::vector<std::string> dropInNames = {name};
        if (!instance.empty())
            dropInNames.push_back(name.substr(0, name.find('@') + 1) + name.substr(name.rfind('.')));
        for (const auto* folders : {&sources.unitFolders, &sources.systemUnitFolders})
            for (const std::string& folder : *folders)
                for (const std::string& dropInName : dropInNames) {
                    const std::string dropIns = joinedPath(folder, dropInName + ".d");
                    const auto place = reading.place(dropIns);
                    if (place && (!place->exists || !place->isFolder)) continue;
                    for (const std::string& dropIn : names(dropIns).value_or(std::vector<std::string>{}))
                        if (dropIn.ends_with(".conf"))
                            if (const auto more = this->text(joinedPath(dropIns, dropIn)))
                                *text += "\n" + *more;
                }
        const UnitCommands::User user{sources.home, lastPathComponent(sources.home),
                                      std::to_string(sources.owner)};
        UnitCommands::Given given{instance, {}};
        for (const UnitCommands::EnvironmentFile& file : UnitCommands::environmentFiles(*text, user))
            for (const std::string& found : environmentFiles(file.path))
                if (const auto assignments = this->text(found)) {
                    std::vector<std::string> more = UnitCommands::environmentOf(*assignments);
                    given.environment.insert(given.environment.end(), more.begin(), more.end());
                }
        for (const DesktopEntry& entry : UnitCommands::of(*text, user, given))
            if (!reachingHome || namesTheHome(entry)) launches.push_back(readEntry(entry, path));
    }

    /// The files `path` names: itself, or what a pattern in its last part matches; none when it is
    /// not absolute.
    std::vector<std::string> environmentFiles(const std::string& path) {
        // systemd reads an absolute path only.
        if (!path.starts_with('/')) return {};
        const std::string name = lastPathComponent(path);
        if (!OpenWords::isPattern(path)) return {path};
        std::vector<std::string> found;
        if (OpenWords::isPattern(parentPath(path))) {
            untold(path, Launch::Unread::anywhere);
            return found;
        }
        for (const std::string& listed : names(parentPath(path)).value_or(std::vector<std::string>{}))
            if (::fnmatch(name.c_str(), listed.c_str(), FNM_PERIOD) == 0)
                found.push_back(joinedPath(parentPath(path), listed));
        return found;
    }

    /// True when `entry`'s command or the folder it starts in names a place in the home.
    bool namesTheHome(const DesktopEntry& entry) const {
        return std::ranges::any_of(homes, [&](const std::string& home) {
            return !home.empty() && ((entry.exec && entry.exec->find(home) != std::string::npos) ||
                                     (entry.workingFolder && isAtOrUnder(*entry.workingFolder, home)));
        });
    }

    void busServices(const std::string& folder) {
        for (const std::string& name : names(folder).value_or(std::vector<std::string>{})) {
            if (!name.ends_with(".service")) continue;
            const std::string file = joinedPath(folder, name);
            const auto service = text(file);
            if (!service) continue;
            // Split as the bus splits it, with a shell's quotes, as a desktop entry's is.
            if (const auto exec = groupExec(*service, "[D-BUS Service]")) {
                DesktopEntry entry;
                entry.type = "Application";
                entry.exec = *exec;
                launches.push_back(readEntry(entry, file));
            }
        }
    }

    /// Nemo's actions: "Exec=<script %F>" runs a script kept in the actions folder.
    void nemoActions(const std::string& folder) {
        for (const std::string& name : names(folder).value_or(std::vector<std::string>{})) {
            if (!name.ends_with(".nemo_action")) continue;
            const std::string file = joinedPath(folder, name);
            const auto action = text(file);
            std::optional<std::string> exec = action ? groupExec(*action, "[Nemo Action]") : std::nullopt;
            if (!exec) continue;
            if (exec->size() > 1 && exec->starts_with('<') && exec->ends_with('>')) {
                auto words = DesktopEntry::words(std::string_view(*exec).substr(1, exec->size() - 2));
                if (!words) continue;
                words->front() = joinedPath(folder, words->front());
                exec = DesktopEntry::execOf(*words);
            }
            DesktopEntry entry;
            entry.type = "Application";
            entry.exec = std::move(exec);
            launches.push_back(readEntry(entry, file));
        }
    }

    /// The `Exec=` of the group `group` of an entry-like file.
    static std::optional<std::string> groupExec(std::string_view text, std::string_view group) {
        bool inGroup = false;
        for (const std::string_view piece : linesOf(text)) {
            const std::string_view line = trimmed(piece);
            if (line.starts_with('[')) {
                inGroup = line == group;
            } else if (inGroup && line.starts_with("Exec")) {
                const std::string_view rest = trimmed(line.substr(4));
                if (rest.starts_with('=')) return std::string(trimmed(rest.substr(1)));
            }
        }
        return std::nullopt;
    }

    static std::vector<std::string_view> linesOf(std::string_view text) {
        std::vector<std::string_view> lines;
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size());
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    void serviceMenus(const std::string& folder) {
        for (const std::string& name : names(folder).value_or(std::vector<std::string>{})) {
            if (!name.ends_with(".desktop")) continue;
            const std::string file = joinedPath(folder, name);
            const auto menu = text(file);
            if (!menu) continue;
            if (const auto entry = DesktopEntry::parse(*menu, ""))
                launches.push_back(readEntry(*entry, file));
        }
    }

    /// File manager actions in the shared desktop format: each profile's command.
    void desktopActions(const std::string& folder) {
        for (const std::string& name : names(folder).value_or(std::vector<std::string>{})) {
            if (!name.ends_with(".desktop")) continue;
            const std::string file = joinedPath(folder, name);
            if (const auto action = text(file))
                for (const DesktopEntry& entry : FileManagerActions::of(*action))
                    launches.push_back(readEntry(entry, file));
        }
    }

    void customActions(const std::string& file) {
        const auto xml = text(file);
        if (!xml) return;
        for (const std::string& command : CustomActions::commands(*xml)) {
            DesktopEntry entry;
            entry.type = "Application";
            entry.exec = command;
            launches.push_back(readEntry(entry, file));
        }
    }
};

} // namespace

std::vector<std::string> programFolders(const ApplicationSources& sources,
                                        const std::vector<std::string>& homes) {
    std::vector<std::string> folders = {joinedPath(sources.home, "bin"),
                                        joinedPath(sources.home, ".local/bin")};
    for (const std::string& folder : sources.searchPath)
        if (folder.starts_with('/') && std::ranges::any_of(homes, [&](const std::string& home) {
                return !home.empty() && isAtOrUnder(folder, home);
            }))
            folders.push_back(standardizedPath(folder));
    return folders;
}

std::vector<EntryLaunches::Launch> read(const ApplicationSources& sources, EntryLaunches& reading,
                                        const std::vector<std::string>& homes) {
    Places places{sources, reading, homes};
    if (sources.home.empty()) return {};
    std::set<std::string> listed; // each program folder once, however it is reached
    for (const std::string& folder : programFolders(sources, homes)) places.programFolder(folder, listed);
    places.units();
    for (const std::string& folder : sources.busServiceFolders) places.busServices(folder);
    for (const std::string& folder : sources.serviceMenuFolders) places.serviceMenus(folder);
    for (const std::string& folder : sources.fileManagerActionFolders) places.nemoActions(folder);
    for (const std::string& folder : sources.desktopActionFolders) places.desktopActions(folder);
    for (const std::string& folder : sources.fileManagerScriptFolders) places.scriptFolder(folder, 0);
    if (!sources.customActions.empty()) places.customActions(sources.customActions);
    for (const std::string& file : sources.sessionScripts) places.sessionScript(file);
    for (const std::string& folder : sources.sessionScriptFolders)
        for (const std::string& name : places.names(folder).value_or(std::vector<std::string>{}))
            places.sessionScript(joinedPath(folder, name));
    return std::move(places.launches);
}

} // namespace pelx::StartingPlaces
