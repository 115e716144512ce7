#include "Applications/InstalledInventory.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <sys/stat.h>

#include "Applications/AppInventory.h"
#include "Applications/CommandWords.h"
#include "Applications/EntryLaunches.h"
#include "Applications/HomePrograms.h"
#include "Applications/NameOrder.h"
#include "Applications/SessionVariables.h"
#include "Applications/UserEntryClaims.h"
#include "Base/Utf8.h"
#include "Platform/Applications/AppImageFile.h"
#include "Platform/Applications/DesktopEntry.h"
#include "Platform/Applications/FlatpakInstallation.h"
#include "Platform/Applications/MetaInfo.h"
#include "Platform/Applications/SnapInstallation.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {
namespace {

SignatureInfo provenance(SignatureInfo::Kind kind, std::optional<std::string> team = std::nullopt,
                         std::optional<std::string> authority = std::nullopt) {
    // `valid` stays false: none of these is a check this program made.
    return SignatureInfo{kind, std::move(team), std::move(authority), false};
}

/// What the remote a Flatpak came from tells about who stands behind it.
SignatureInfo flatpakProvenance(const std::string& origin,
                                const std::map<std::string, FlatpakInstallation::Remote>& remotes) {
    const auto remote = remotes.find(origin);
    // Where it came from is unknown, but not that it is a Flatpak.
    if (origin.empty() || remote == remotes.end())
        return provenance(SignatureInfo::Kind::other, origin.empty() ? std::nullopt : std::optional(origin),
                          "Flatpak");
    const FlatpakInstallation::Remote& r = remote->second;
    if (!r.verified) return provenance(SignatureInfo::Kind::adHoc, origin, r.title);
    if (FlatpakInstallation::isFlathub(r.url))
        return provenance(SignatureInfo::Kind::appStore, origin, r.title.value_or("Flathub"));
    return provenance(SignatureInfo::Kind::developerID, origin, r.title);
}

struct Discovery {
    Discovery(const ApplicationSources& sources, std::string_view locale)
        : sources(sources), locale(locale),
          launches({sources.home, sources.searchPath, sources.places, sessionVariables(sources)}) {}

    /// What the session gives the programs it starts: this program's environment with what the
    /// session's startup files set, read here, off the main thread and through the place resolver.
    static WordExpansion::Variables sessionVariables(const ApplicationSources& sources) {
        platform::PlaceResolver places(sources.places);
        return SessionVariables::of(sources.home, sources.configHome, sources.variables, places);
    }

    const ApplicationSources& sources;
    std::string_view locale;
    InstalledInventory inventory;
    EntryLaunches launches;
    std::set<std::string> desktopIds;   // seen, hidden ones included: the first folder wins
    std::set<std::string> entryFolders; // where the desktop entry folders read lead
    std::set<std::string> userRows;     // the ids of the user's entries that are rows of `apps`
    /// The user's copies with `Hidden=true`, by id: the package's row stays, unlisted.
    std::map<std::string, std::string> hiddenCopies;
    UserEntryClaims::Launches started; // what every entry may start, read once here

    /// The entry in `path` and what it may start; counted whatever it is.
    std::optional<DesktopEntry> readEntry(const std::string& path, bool users) {
        std::optional<DesktopEntry> entry = launches.read(path, locale);
        if (!entry) return std::nullopt;
        const EntryLaunches::Launch& launch = started[path] = launches.of(*entry);
        noteStartedFiles(launch);
        if (users && launch.program) noteStartedProgram(launch, *entry);
        return entry;
    }

    /// Every regular file `launch` names, as written and where it leads, may be a program the
    /// entry starts (after `nice`, `java -jar`, an interpreter...): data named after its file
    /// name, less a program's extension, is no leftover.
    void noteStartedFiles(const EntryLaunches::Launch& launch) {
        for (const std::string& path : launch.paths) {
            const auto place = launches.place(path);
            if (!place) continue;
            // The place answered: a look at what it is cannot wait.
            struct stat status {};
            if (::lstat(place->path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
            inventory.startedNames.push_back(programName(lastPathComponent(path)));
        }
    }

    /// `fileName` without the extension of a program run by another ("gamma.jar": "gamma").
    static std::string programName(std::string fileName) {
        const std::string lower = lowercased(fileName);
        for (const std::string_view extension : {".jar", ".py", ".exe", ".sh"})
            if (lower.size() > extension.size() && lower.ends_with(extension)) {
                fileName.resize(fileName.size() - extension.size());
                break;
            }
        return fileName;
    }

    void addDesktopEntries(const std::string& folder, AppSource source) {
        if (folder.empty()) return;
        int error = 0;
        // A folder on a mount that does not answer is not read, and not waited on.
        const auto place = launches.place(folder);
        // A folder named again (the user's data folder among the system's, a link to another) has
        // given all its entries where it was named first.
        if (place && !entryFolders.insert(place->path).second) return;
        if (!place || (!FolderListing::names(folder, &error) && error != ENOENT && error != ENOTDIR)) {
            inventory.unreadable.push_back({InstalledInventory::Unreadable::Kind::desktopEntries, folder});
            inventory.desktopEntriesRead = false;
            return;
        }
        for (const auto& [id, path] : DesktopEntry::files(folder)) {
            const auto entry = readEntry(path, source == AppSource::desktopEntry);
            // A file without a type is no entry: it hides nothing.
            if (!entry || entry->type.empty()) continue;
            // A user's entry shadows the package's; the package's row stays (`UserEntryClaims`).
            const bool shadowedPackage = source == AppSource::package && userRows.erase(id) > 0;
            const auto hiddenCopy = source == AppSource::package ? hiddenCopies.find(id) : hiddenCopies.end();
            if (!desktopIds.insert(id).second && !shadowedPackage && hiddenCopy == hiddenCopies.end())
                continue;
            if (source == AppSource::desktopEntry && entry->hidden) hiddenCopies.emplace(id, path);
            if (!entry->isApplication()) continue;
            InstalledApp app;
            app.path = path;
            app.bundleID = id;
            app.name = entry->name.value_or(id);
            app.icon = entry->icon.value_or("");
            app.source = source;
            app.listed = !entry->noDisplay;
            app.signature = provenance(source == AppSource::package ? SignatureInfo::Kind::apple
                                                                    : SignatureInfo::Kind::unsigned_);
            if (source == AppSource::desktopEntry) {
                userRows.insert(id);
                if (auto run = runtimeRun(started[path])) {
                    app.runtime = std::move(run->first);
                    app.program = std::move(run->second);
                } else {
                    app.program = startedProgram(started[path], *entry);
                }
            }
            if (hiddenCopy != hiddenCopies.end()) {
                // The user hid the package's entry from the menu, as a NoDisplay copy does.
                app.listed = false;
                app.entries.push_back(hiddenCopy->second);
                hiddenCopies.erase(hiddenCopy);
            }
            inventory.apps.push_back(std::move(app));
        }
    }

    /// What a user's entry starts, past a launcher such as `env`: where it lies, else as the
    /// entry names it. A launcher of other programs (`flatpak`, an interpreter) says nothing of
    /// where the program is.
    static std::string startedProgram(const EntryLaunches::Launch& launch, const DesktopEntry& entry) {
        std::optional<std::string> program = launch.program ? launch.program : launch.named;
        if (!program)
            if (const auto command = entry.command()) program = command->front();
        return program && !CommandWords::isLauncher(*program) ? *program : std::string();
    }

    /// The runtime outside the home the entry starts first, with the file in the home it runs, as
    /// the reading found them (`Launch::runtime`, `Launch::runtimeFile`): `java -jar app.jar`,
    /// `python3 tool.py`, `wine game.exe`. Nothing when the entry starts no such runtime, or the
    /// file it runs is none or lies outside the home.
    std::optional<std::pair<std::string, std::string>> runtimeRun(const EntryLaunches::Launch& launch) {
        if (!launch.runtime || !launch.runtimeFile || sources.home.empty()) return std::nullopt;
        const std::string& runtime = *launch.runtime;
        const auto place = launches.place(sources.home);
        const std::vector<std::string> homes = {sources.home, place ? place->path : sources.home};
        const auto inHome = [&](const std::string& path) {
            return std::ranges::any_of(homes,
                                       [&](const std::string& home) { return isStrictlyUnder(path, home); });
        };
        // A runtime the user keeps in the home is a program of its own there.
        if (runtime.starts_with('~') || runtime.starts_with('$') || inHome(runtime)) return std::nullopt;
        if (!inHome(*launch.runtimeFile)) return std::nullopt;
        return std::pair(lastPathComponent(runtime), *launch.runtimeFile);
    }

    /// Entries that start programs without being rows: autostart entries, Desktop launchers. A
    /// folder that cannot be listed (a Desktop on a disk that does not answer) may hold entries
    /// starting anything: it stands as one launch that is unknown, named after the folder.
    void addLaunchers(const std::string& folder, bool users) {
        const std::optional<std::vector<std::string>> files = launches.entryFiles(folder);
        if (!files) {
            EntryLaunches::Launch unread;
            unread.paths = {folder};
            unread.markUnknown(EntryLaunches::Launch::Unread::unlistedFolder);
            started[folder] = std::move(unread);
            return;
        }
        for (const std::string& path : *files) (void)readEntry(path, users);
    }

    /// A program one of the user's entries starts, wherever it lies: data named after its entry
    /// or, for an AppImage, its file or a link's name, is no leftover.
    void noteStartedProgram(const EntryLaunches::Launch& launch, const DesktopEntry& entry) {
        // The program's own name is among the files `noteStartedFiles` noted.
        const std::string& program = *launch.program;
        if (entry.name) inventory.startedNames.push_back(*entry.name);
        if (!AppImageFile::isAppImage(program)) return;
        inventory.appImageNames.push_back(lastPathComponent(program));
        for (const std::string& path : launch.paths) {
            const auto place = launches.place(path);
            if (place && place->path == program && lastPathComponent(path) != lastPathComponent(program))
                inventory.appImageNames.push_back(lastPathComponent(path));
        }
    }

    /// The names of the AppImage at `path` (its final links followed): the path's own, and its
    /// target's when it is a link. False when it is no AppImage.
    bool noteAppImage(const std::string& path) {
        const auto place = launches.place(path);
        if (!place || !place->exists || !AppImageFile::isAppImage(place->path)) return false;
        const std::string name = lastPathComponent(path);
        inventory.appImageNames.push_back(name);
        if (lastPathComponent(place->path) != name)
            inventory.appImageNames.push_back(lastPathComponent(place->path));
        return true;
    }

    void flatpakUnreadable(const std::string& path) {
        inventory.unreadable.push_back({InstalledInventory::Unreadable::Kind::flatpak, path});
        inventory.flatpaksRead = false;
    }

    void addFlatpaks() {
        const FlatpakInstallation::Listing listing = FlatpakInstallation::list(
            sources.userFlatpak, sources.systemFlatpak, sources.flatpakInstallationsConfig);
        for (const std::string& path : listing.unreadable) flatpakUnreadable(path);
        for (const FlatpakInstallation& installation : listing.installations) {
            const auto apps = installation.apps();
            if (!apps) {
                flatpakUnreadable(installation.path);
                continue;
            }
            for (const std::string& id :
                 FolderListing::names(installation.path + "/app").value_or(std::vector<std::string>{}))
                inventory.flatpakIds.insert(id);
            if (apps->empty()) continue;
            const auto remotes = installation.remotes();
            for (const FlatpakInstallation::App& found : *apps) {
                InstalledApp app;
                app.path = found.folder;
                app.bundleID = found.id;
                app.source = AppSource::flatpak;
                app.installation = installation.commandOption();
                const std::string share = found.deploy + "/files/share/";
                std::optional<MetaInfo> meta =
                    MetaInfo::read(share + "metainfo/" + found.id + ".metainfo.xml");
                if (!meta) meta = MetaInfo::read(share + "metainfo/" + found.id + ".appdata.xml");
                if (!meta) meta = MetaInfo::read(share + "appdata/" + found.id + ".appdata.xml");
                const auto entry = DesktopEntry::read(
                    found.deploy + "/export/share/applications/" + found.id + ".desktop", locale);
                // The desktop entry's name is the translated one; the metainfo's is not.
                if (entry && entry->name)
                    app.name = *entry->name;
                else if (meta && meta->name)
                    app.name = *meta->name;
                else
                    app.name = found.id;
                if (meta && meta->version) app.version = *meta->version;
                if (entry && entry->icon) app.icon = *entry->icon;
                app.listed = !entry || (entry->isApplication() && !entry->noDisplay);
                app.signature = flatpakProvenance(found.origin, remotes);
                inventory.apps.push_back(std::move(app));
            }
        }
    }

    /// The icon a Snap ships in `meta/gui`, as its packaging tools name it; empty without one.
    static std::string snapIcon(const SnapInstallation::Snap& snap) {
        const std::string gui = snap.folder + "/" + snap.revision + "/meta/gui/";
        for (const char* name : {"icon.svg", "icon.png"}) {
            struct stat status {};
            if (::stat((gui + name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) return gui + name;
        }
        return {};
    }

    void addSnaps() {
        const SnapInstallation installation{sources.snapMounts, sources.snapFiles, sources.snapd};
        const SnapInstallation::Names names = installation.names();
        for (const std::string& path : names.unreadable)
            inventory.unreadable.push_back({InstalledInventory::Unreadable::Kind::snap, path});
        if (!names.read) {
            inventory.snapsRead = false;
            return;
        }
        inventory.snapNames.insert(names.names.begin(), names.names.end());
        for (const SnapInstallation::Snap& snap : installation.snaps()) {
            InstalledApp app;
            app.path = snap.folder;
            app.bundleID = snap.name;
            app.name = snap.yaml.title.value_or(snap.name);
            app.version = snap.yaml.version.value_or("");
            app.build = snap.revision;
            app.source = AppSource::snap;
            app.sizePath = snap.file;
            app.icon = snapIcon(snap);
            // The publisher is in snapd's assertions; without reading them nothing is said about it.
            app.signature = snap.isLocal()
                                ? provenance(SignatureInfo::Kind::adHoc)
                                : provenance(SignatureInfo::Kind::appStore, std::nullopt, "Snap Store");
            inventory.apps.push_back(std::move(app));
        }
    }

    /// The file names of the AppImages directly in `folder`. A link to one counts among the
    /// names its data may carry, but is no application of its own.
    std::vector<std::string> appImages(const std::string& folder) {
        std::vector<std::string> images;
        // A folder on a mount that does not answer (a linked downloads folder) is not listed.
        if (!launches.place(folder)) return images;
        for (const std::string& name : FolderListing::names(folder).value_or(std::vector<std::string>{})) {
            const std::string path = folder + "/" + name;
            struct stat status {};
            if (noteAppImage(path) && ::lstat(path.c_str(), &status) == 0 && !S_ISLNK(status.st_mode))
                images.push_back(name);
        }
        return images;
    }

    void addAppImages() {
        for (const std::string& folder : sources.otherAppImageFolders) appImages(folder);
        for (const std::string& folder : sources.appImageFolders) {
            for (const std::string& name : appImages(folder)) {
                const std::string path = folder + "/" + name;
                InstalledApp app;
                app.path = path;
                app.bundleID = repairedUtf8(name);
                app.name = repairedUtf8(AppImageFile::displayName(name));
                app.source = AppSource::appImage;
                app.signature = provenance(SignatureInfo::Kind::unsigned_);
                inventory.apps.push_back(std::move(app));
            }
        }
    }
};

} // namespace

InstalledInventory InstalledInventory::discover(const ApplicationSources& sources, std::string_view locale) {
    Discovery discovery(sources, locale);
    discovery.addDesktopEntries(sources.userDesktopFolder, AppSource::desktopEntry);
    for (const std::string& folder : sources.systemDesktopFolders)
        discovery.addDesktopEntries(folder, AppSource::package);
    discovery.addLaunchers(sources.userAutostartFolder, true);
    discovery.addLaunchers(sources.desktopFolder, true);
    for (const std::string& folder : sources.systemAutostartFolders) discovery.addLaunchers(folder, false);
    discovery.addFlatpaks();
    discovery.addSnaps();
    discovery.addAppImages();
    UserEntryClaims::apply(discovery.inventory.apps, discovery.started, discovery.launches, sources);
    std::vector<InstalledApp>& apps = discovery.inventory.apps;
    // Bundles as before; a path found by two sources is listed once.
    for (InstalledApp& bundle : AppInventory::discover(sources.bundleFolders))
        if (std::ranges::find(apps, bundle.path, &InstalledApp::path) == apps.end())
            apps.push_back(std::move(bundle));
    std::stable_sort(apps.begin(), apps.end(), [](const InstalledApp& a, const InstalledApp& b) {
        return NameOrder::localizedCaseInsensitiveLess(a.name, b.name);
    });
    return std::move(discovery.inventory);
}

std::vector<InstalledApp> InstalledInventory::listed() const {
    std::vector<InstalledApp> shown;
    for (const InstalledApp& app : apps)
        if (app.listed) shown.push_back(app);
    return shown;
}

std::set<std::string> InstalledInventory::identifiers() const {
    std::set<std::string> ids;
    for (const InstalledApp& app : apps) ids.insert(lowercased(app.bundleID));
    return ids;
}

} // namespace pelx
