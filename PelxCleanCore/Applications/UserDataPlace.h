#pragma once

#include <string>
#include <vector>

namespace pelx {

/// A folder of a home where applications keep the user's settings and data, named per
/// application: the XDG settings, data, cache and state folders, the sandboxes' data folders of
/// Flatpak (~/.var/app/<id>) and Snap (~/snap/<name>), autostart entries and the user's own
/// desktop entries. A plain value.
struct UserDataPlace {
    /// How an entry of the folder is named after its application.
    enum class Naming {
        identifierOrName, ///< the application's identifier (or a dotted extension of it), else its name
        flatpakId,        ///< exactly a Flatpak id
        snapName,         ///< exactly a Snap name
        desktopFile,      ///< "<desktop file id>.desktop"
        /// The user's menu entries: an application's only when it lists them (`InstalledApp::entries`).
        menuEntry,
    };

    std::string folder;   ///< absolute
    std::string location; ///< the folder as shown: "~/.config", or the absolute path outside the home
    Naming naming = Naming::identifierOrName;

    /// True when the entries are data named after their application (what a leftover can be);
    /// false for the folders of desktop entries.
    [[nodiscard]] bool namesData() const {
        return naming != Naming::desktopFile && naming != Naming::menuEntry;
    }

    /// The places of `home`, in search order (sandbox data first), each folder once. Any thread.
    [[nodiscard]] static std::vector<UserDataPlace> of(const std::string& home);
};

} // namespace pelx
