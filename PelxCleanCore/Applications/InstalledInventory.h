#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Applications/ApplicationSources.h"
#include "Applications/InstalledApp.h"

namespace pelx {

/// Every application installed from the given sources: bundles, the distribution's and the
/// user's desktop entries, Flatpaks of every installation, Snaps and AppImages, with what could
/// not be read. A plain value, made by `discover` on any thread.
struct InstalledInventory {
    /// Applications sorted by name (case-insensitively under the current locale), those the
    /// desktop does not show (`listed` false) included. Signatures hold each one's provenance;
    /// measurement and last use are absent.
    std::vector<InstalledApp> apps;
    /// A source that exists but could not be read: nothing it could own is a leftover.
    struct Unreadable {
        enum class Kind { desktopEntries, flatpak, snap };
        Kind kind;
        std::string path; ///< the folder or file that could not be read
        friend bool operator==(const Unreadable&, const Unreadable&) = default;
    };
    std::vector<Unreadable> unreadable;
    bool flatpaksRead = true;       ///< every Flatpak installation could be read
    bool snapsRead = true;          ///< the installed Snaps are known
    bool desktopEntriesRead = true; ///< every desktop entry folder could be read
    /// Every id in a Flatpak installation and every name under the Snap root, runtimes, bases
    /// and half-installed ones included: their data is never a leftover.
    std::set<std::string> flatpakIds;
    std::set<std::string> snapNames;
    /// The file names of the AppImages the user keeps or runs: those of every AppImage folder
    /// (`ApplicationSources::otherAppImageFolders` included) and those the user's entries start
    /// (through `env`, a shell's `-c` or links), wherever they lie; for a link to an AppImage,
    /// its name and its target's.
    std::vector<std::string> appImageNames;
    /// The file names of the regular files any entry names, as written and where they lead
    /// (whatever starts them: `nice`, `java -jar`, an interpreter...), without a program's extension
    /// (".jar", ".py", ".exe", ".sh"), and the names of the user's own entries (menu, autostart,
    /// Desktop) that start a program: data named after one is no leftover.
    std::vector<std::string> startedNames;

    /// Reads every source. Names are localized for `locale` ("fr_CA") where the files allow. What
    /// every entry may start (menu entries, hidden or not, autostart entries, Desktop launchers)
    /// is followed through `EntryLaunches`, never waiting on a mount that does not answer. A
    /// user's copy of a package's entry with `Hidden=true` leaves the package's row unlisted; a
    /// file without `Type` is no entry and hides nothing. The user's entry folder is read first,
    /// then the system's in their order, as the desktop reads them: of two entries with one desktop
    /// id the first names the row, and a folder named twice (through a link too) is read once.
    [[nodiscard]] static InstalledInventory discover(const ApplicationSources& sources,
                                                     std::string_view locale);

    /// The applications the desktop shows, in `apps` order.
    [[nodiscard]] std::vector<InstalledApp> listed() const;

    /// The identifiers of every application (bundle identifier, desktop file id, Flatpak id, Snap
    /// name), lower-cased.
    [[nodiscard]] std::set<std::string> identifiers() const;
};

} // namespace pelx
