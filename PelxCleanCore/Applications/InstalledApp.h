#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Applications/EntryUnread.h"
#include "Applications/SignatureInfo.h"
#include "Base/Date.h"
#include "StorageAccounting/Measurement.h"

namespace pelx {

/// Where an installed application comes from, which decides how it is removed: bundles and
/// AppImages are files of their own, the others belong to the tool that installed them.
enum class AppSource { bundle, package, desktopEntry, flatpak, snap, appImage };

/// One installed application, identified by its path. A plain value: copy it and pass it between
/// threads freely.
struct InstalledApp {
    std::string path;                       ///< folder + "/" + entry name; the identity
    std::string name;                       ///< display name
    std::string bundleID;                   ///< never empty for a listed application
    std::string version;                    ///< short version string; empty when the bundle has none
    std::string build;                      ///< bundle version (build number); empty when the bundle has none
    bool isSystem = false;                  ///< lies under "/System/" or "/Library/Apple/"
    std::optional<SignatureInfo> signature; ///< absent until measured
    std::optional<Measurement> measurement; ///< absent until measured, or when it cannot be
    std::optional<Date> lastUsed;           ///< absent until measured, or when nothing records it
    AppSource source = AppSource::bundle;
    bool listed = true;       ///< false for an application the desktop does not show (NoDisplay)
    std::string installation; ///< a Flatpak's installation, as `flatpak uninstall` names it
    std::string sizePath;     ///< what its size is measured on, when that is not `path`
    std::string package;      ///< the distribution package that installed it, once measured
    /// What the desktop draws it with: its entry's `Icon` as written (a name in the icon theme, or
    /// an absolute file), a Snap's icon file in its `meta/gui`; empty when it names none.
    std::string icon;
    /// The user's own file or folder that is part of the application beside `path` and goes with
    /// it: the program a desktop entry of the home starts when it is unpacked in the home (its top
    /// folder, or an AppImage), the desktop entry an integration tool wrote for an AppImage, or the
    /// link an AppImage's entry starts it through.
    std::string companion;
    std::optional<Measurement> companionMeasurement; ///< absent until measured, or when it cannot be
    /// The user's other menu entries that start or copy this application (not `path` nor
    /// `companion`): they go with its data, as associated files; an AppImage's start nothing
    /// without it, so they go with the AppImage too.
    std::vector<std::string> entries;
    /// For an AppImage, each of `entries` measured, in their order (absent: it could not be);
    /// empty until measured.
    std::vector<std::optional<Measurement>> entryMeasurements;
    /// For a program unpacked in the home that is the user's to move, what starts it and starts
    /// nothing without it: the user's entries (menu, hidden, autostart, Desktop; not `path`) that
    /// start this program alone, and the user's links in their program folders ("~/bin",
    /// "~/.local/bin", the search path's folders in the home) that lead to its file. They go with it.
    std::vector<std::string> starters;
    /// What each of `starters` is, in their order: what the item that takes it says it is.
    enum class Starter { menuEntry, startupEntry, desktopLauncher, link };
    std::vector<Starter> starterKinds;
    std::vector<std::optional<Measurement>> starterMeasurements; ///< as `entryMeasurements`, for `starters`
    /// The tool that keeps the program a desktop entry starts ("JetBrains Toolbox"): the program
    /// is measured (`sizePath`) but removed with that tool.
    std::string manager;
    /// The program a user's desktop entry starts, where it really lies (links followed, a bare
    /// name found on the search path, past `env` or a shell); empty when that is unknown or it is
    /// a launcher of other programs (`flatpak`, an interpreter...).
    std::string program;
    /// The home folder the program of a desktop entry lies in, when nothing shows that it holds
    /// that program alone (also a program outside the program folders), or the file a link to an
    /// AppImage leads to when that file is not the user's to move: named to the user, never
    /// selected. The program is then measured on its real file or that folder (`sizePath`).
    std::string programFolder;
    /// The runtime outside the home a user's entry starts its program with ("java", "python3",
    /// "wine"); `program` is then the file in the home it runs, and the row is sized as that file.
    std::string runtime;
    /// True when `programFolder` would be the program's own but for an entry whose reading is
    /// unknown: what that entry starts may lie in the folder.
    bool programFolderUnread = false;
    /// When `programFolderUnread`: the file of an entry (or another place that starts programs)
    /// that could not be read in full, when known, and why.
    std::string programFolderUnreadFrom;
    EntryUnread programFolderUnreadWhy = EntryUnread::none;

    /// True when the application's own files are the user's to move (a bundle, an AppImage, a
    /// program unpacked in the home with its entry, or the entry of a file in the home a runtime
    /// runs, when that file is no program of a folder it may not take); the others are removed
    /// by the tool that installed them.
    [[nodiscard]] bool isRemovableFile() const {
        return source == AppSource::bundle || source == AppSource::appImage ||
               (source == AppSource::desktopEntry &&
                (!companion.empty() || (!runtime.empty() && programFolder.empty() && manager.empty())));
    }

    /// Allocated bytes of the application with its companion; nothing until measured.
    [[nodiscard]] std::optional<int64_t> sizeOnDisk() const {
        if (!measurement) return std::nullopt;
        return measurement->allocated + (companionMeasurement ? companionMeasurement->allocated : 0);
    }

    [[nodiscard]] const std::string& id() const { return path; }

    friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

} // namespace pelx
