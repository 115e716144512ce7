#include "Applications/StartingPlaces.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <set>

#include "Applications/CustomActions.h"
#include "Applications/FileManagerActions.h"
#include "Applications/HomePrograms.h"
#include "Applications/StartingPlaceFiles.h"
#include "Applications/UnitPlaces.h"
#include "Base/Trimmed.h"
#include "Platform/Files/PathComponents.h"

namespace pelx::StartingPlaces {
namespace {

// File managers' script menus nest a level or two; the bound only stops a hostile tree.
constexpr int maximumScriptDepth = 4;

using Launch = EntryLaunches::Launch;

/// The places being read into `launches`.
struct Places : StartingPlaceFiles {
    using StartingPlaceFiles::StartingPlaceFiles;

    std::vector<Launch> links{}; ///< `Started::links`

    /// True when `path` leads to an executable regular file, as a shell or a file manager runs
    /// one; a link whose place cannot be told is `untold`.
    bool isProgram(const std::string& path) {
        const std::optional<RegularPlace> place = regularFile(path);
        return place && (place->mode & 0111) != 0;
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

    /// Notes the link `path` in `links`, as what it may start with no entry. True when that is
    /// all it may start: it leads into a program folder of the home, read as a shell runs it, or
    /// its place cannot be told.
    bool link(const std::string& path) {
        const auto target = reading.place(path);
        if (!target) {
            Launch launch;
            launch.paths = {path};
            launch.from = path;
            launch.markUnknown(Launch::Unread::silentPlace);
            links.push_back(std::move(launch));
            return true;
        }
        // One leading into a program folder of the home may be that program's command-line
        // script: read as a shell runs it, so that what it starts is known.
        const bool intoProgramFolder = std::ranges::any_of(homes, [&](const std::string& home) {
            return !home.empty() && HomePrograms::programFolderOf(home, target->path);
        });
        if (target->exists && !target->isFolder && intoProgramFolder) {
            links.push_back(runs(path));
            return true;
        }
        Launch launch;
        launch.named = path;
        launch.paths = {path, target->path};
        if (target->exists && !target->isFolder) {
            launch.program = target->path;
            launch.files = {EntryLaunches::File{path, target->path, {path}}};
        }
        links.push_back(std::move(launch));
        return false;
    }

    void programFolder(const std::string& folder, std::set<std::string>& listed) {
        const auto place = reading.place(folder);
        if (place && place->isFolder && !listed.insert(place->path).second) return;
        for (const std::string& name : names(folder).value_or(std::vector<std::string>{})) {
            const std::string path = joinedPath(folder, name);
            struct stat status {};
            if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) && link(path)) continue;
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
        if (!regularFile(path)) return;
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

Started read(const ApplicationSources& sources, EntryLaunches& reading,
             const std::vector<std::string>& homes) {
    Places places(sources, reading, homes);
    if (sources.home.empty()) return {};
    std::set<std::string> listed; // each program folder once, however it is reached
    for (const std::string& folder : programFolders(sources, homes)) places.programFolder(folder, listed);
    UnitPlaces::read(places);
    for (const std::string& folder : sources.environmentGeneratorFolders)
        for (const std::string& name : places.names(folder).value_or(std::vector<std::string>{}))
            if (const std::string path = joinedPath(folder, name); places.isProgram(path))
                places.launches.push_back(places.runs(path));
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
    return {std::move(places.links), std::move(places.launches)};
}

} // namespace pelx::StartingPlaces
