#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "Applications/WordExpansion.h"
#include "Platform/Process/XdgFolders.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// Where installed applications are looked for. Every root is a plain path so that tests build
/// fake installations in temporary folders; an empty path or list means "do not look there".
struct ApplicationSources {
    std::vector<std::string> bundleFolders; ///< folders of application bundles
    /// The system's desktop entries: the "applications" folder of each data folder the desktop
    /// reads, in its order (the first entry of an id wins). Never the user's to take.
    std::vector<std::string> systemDesktopFolders;
    std::string userDesktopFolder;            ///< the user's own desktop entries
    std::string userFlatpak;                  ///< the user's Flatpak installation
    std::string systemFlatpak;                ///< "/var/lib/flatpak"
    std::string flatpakInstallationsConfig;   ///< "/etc/flatpak/installations.d"
    std::vector<std::string> snapMounts;      ///< "/snap", "/var/lib/snapd/snap"
    std::string snapFiles;                    ///< "/var/lib/snapd/snaps"
    std::string snapd;                        ///< "/var/lib/snapd"
    std::vector<std::string> appImageFolders; ///< the user's application folders
    /// Other folders where AppImages are kept and started from (~/bin, the downloads folder):
    /// they are not listed as installed, but the data named after them is no leftover.
    std::vector<std::string> otherAppImageFolders;
    /// Entries that start programs without being applications of the menu, counted when a folder
    /// is judged: the user's autostart folder ($XDG_CONFIG_HOME/autostart), each system one
    /// ($XDG_CONFIG_DIRS/autostart) and the launchers ("*.desktop") on the user's Desktop, wherever
    /// its line leads (`UserFolders::desktopLaunchers`: the home, the documents...).
    std::string userAutostartFolder;
    std::vector<std::string> systemAutostartFolders;
    std::string desktopFolder;
    /// Places besides the entries that start programs (`StartingPlaces`), read only to tell whose a
    /// home folder is: the user's systemd unit folders ($XDG_CONFIG_HOME/systemd/user,
    /// $XDG_DATA_HOME/systemd/user), the session bus's service folders ($XDG_DATA_HOME's
    /// "dbus-1/services", then each system data folder's), the file managers' service menus
    /// ($XDG_DATA_HOME/kio/servicemenus, the older kservices5/ServiceMenus), script menus
    /// ($XDG_DATA_HOME/nautilus/scripts and nemo/scripts, $XDG_CONFIG_HOME/caja/scripts) and
    /// actions ($XDG_DATA_HOME/nemo/actions), and Thunar's custom actions
    /// ($XDG_CONFIG_HOME/Thunar/uca.xml).
    std::vector<std::string> unitFolders;
    /// The system's folders of user units, in the order systemd reads them ($XDG_CONFIG_DIRS's
    /// "systemd/user", "/etc/systemd/user", "/run/systemd/user", $XDG_DATA_DIRS's "systemd/user",
    /// "/usr/local/lib/systemd/user", "/usr/lib/systemd/user"): what the user enables or changes
    /// there, and what is enabled there for every user, starts programs of the home too.
    std::vector<std::string> systemUnitFolders;
    /// The folders of the programs the user's service manager runs at its start to make the
    /// session's environment ("/run", "/etc", "/usr/local/lib", "/usr/lib"'s
    /// "systemd/user-environment-generators").
    std::vector<std::string> environmentGeneratorFolders;
    std::vector<std::string> busServiceFolders;
    std::vector<std::string> serviceMenuFolders;
    std::vector<std::string> fileManagerScriptFolders;
    std::vector<std::string> fileManagerActionFolders;
    /// The folders of file manager actions in the shared desktop format (Caja-Actions' and
    /// others'): $XDG_DATA_HOME/file-manager/actions, then each system data folder's.
    std::vector<std::string> desktopActionFolders;
    /// What the desktop session runs or sources at its start and end: "~/.xprofile",
    /// "~/.xsessionrc", "~/.xsession", "~/.xinitrc", and every file in $XDG_CONFIG_HOME's
    /// "autostart-scripts", "plasma-workspace/env" and "plasma-workspace/shutdown".
    std::vector<std::string> sessionScripts;
    std::vector<std::string> sessionScriptFolders;
    std::string customActions;
    /// Where a program an entry names by its bare name is looked for (PATH's folders, a relative
    /// one, "." for an empty one, read against the folder the entry starts in); the home's
    /// ".local/bin" is searched after them.
    std::vector<std::string> searchPath;
    /// How entries' programs and paths are followed without waiting on a mount that does not answer.
    platform::PlaceResolver::Sources places;
    /// The environment the session gave this program, which it gives every program it starts; with
    /// what the session's startup files in `home` and `configHome` set (`SessionVariables`, read by
    /// the inventory), a variable a script an entry runs does not set is read from there.
    WordExpansion::Variables variables;
    std::string configHome; ///< the home's configuration folder, for its environment.d
    std::string home;       ///< where programs the user installed are looked for
    uid_t owner = 0;        ///< the user: only what they own is taken as their program (tests give another)

    /// Everything this machine has for the user whose home is `home` (the process's own home):
    /// the system roots above, the home's folders, `bundleFolders`, the system desktop entry
    /// folders (each absolute element of $XDG_DATA_DIRS, "/usr/local/share/:/usr/share/" when it
    /// is unset or empty) and their session bus service folders, the system autostart folders and the search
    /// path of this process's environment, this process's environment as `variables`, and the Flatpak
    /// installations moved by this process's environment
    /// (`moveFlatpakInstallations`). The home's base and user folders are read through a
    /// `PlaceResolver` of `places`, which it keeps as `places`: a folder behind a mount that does
    /// not answer waits up to its time-out, so keep it off the main thread, or give `places` no
    /// `space` (such a folder then reads as silent at once).
    [[nodiscard]] static ApplicationSources machine(const std::string& home,
                                                    std::vector<std::string> bundleFolders,
                                                    const platform::PlaceResolver::Sources& places = {});

    /// Only what lies in `home` itself (a home chosen at launch): its bundles, AppImages, desktop
    /// entries, programs and user Flatpak installation, owned by this process's user. No system
    /// root is read. Its folders are read through `places`, as `machine` reads them.
    [[nodiscard]] static ApplicationSources homeOnly(const std::string& home,
                                                     const platform::PlaceResolver::Sources& places = {});

    /// Moves the user and the system Flatpak installations where FLATPAK_USER_DIR and
    /// FLATPAK_SYSTEM_DIR, as `environment` gives them, say flatpak keeps them. An empty value
    /// counts as unset; a relative one is kept as it is and reads as unreadable.
    void moveFlatpakInstallations(const platform::XdgFolders::Lookup& environment);
};

} // namespace pelx
