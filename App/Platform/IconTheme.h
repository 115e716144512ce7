#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// Finds the file the desktop draws a named icon from, the way the desktop's own icon loaders
/// look it up: the desktop's theme, the themes it inherits, then hicolor, each in
/// every icon folder (a theme's `index.theme` from the first folder that has one), then the
/// unthemed icons. Icon names, themes and folders are outside input: a theme that inherits in a
/// loop is read once, and nothing found gives an empty answer. Reads the disk through a place
/// resolver made for each look-up, so a folder on a mount that does not answer is asked once a
/// look-up, within the resolver's time-out, and then passed over: it never holds the caller. Call
/// it off the main thread, one call at a time (it keeps the folders it read for the next call).
class IconTheme {
public:
    struct Places {
        /// Icon folders, searched in this order: `~/.icons`, `$XDG_DATA_HOME/icons`, each
        /// `$XDG_DATA_DIRS/icons`, then Flatpak's exported icons (the user's, the system's).
        std::vector<std::string> bases;
        /// Folders of icons outside any theme, searched last.
        std::vector<std::string> unthemed;
        /// The theme the desktop uses; "hicolor" when it names none.
        std::string theme;
        /// How the places are asked (the mount table, the time-out of a mount that may hang).
        platform::PlaceResolver::Sources sources = {};
    };

    /// The places of this session: the icon folders from HOME and the XDG variables (the
    /// usual defaults where they are unset or empty; relative folders ignored), and
    /// the theme the platform theme reports, as Qt reads it for the desktop
    /// (`QIcon::themeName()`). Reads no disk. Main thread.
    [[nodiscard]] static Places ofDesktop();

    explicit IconTheme(Places places);

    /// The real file (links followed) of the icon `key` names for `side` pixels: an absolute path
    /// as itself, else the icon named `key` whose size is nearest to `side` pixels: an exact size
    /// of the first theme that has the icon, else its nearest. A name written with a ".png",
    /// ".svg" or ".xpm" ending is looked up without it. Empty when no theme or unthemed folder
    /// has it, when `key` is empty or a relative path, and when its place does not answer.
    [[nodiscard]] std::string find(const std::string& key, int side);

private:
    struct Directory {
        enum class Type { fixed, scalable, threshold };
        std::string name;
        Type type = Type::threshold;
        int size = 0;
        int minimum = 0;
        int maximum = 0;
        int threshold = 2;
    };
    struct Theme {
        std::vector<Directory> directories;
        std::vector<std::string> inherits;
    };

    /// The icon named `name` as `find` looks it up, as found in the folders (links not followed).
    std::string byName(std::string name, int side);
    const Theme& theme(const std::string& name);
    /// True when `folder` holds a file named `file`; each folder that answers is listed once, one
    /// that does not is asked again at a later look-up.
    bool holds(const std::string& folder, const std::string& file);
    /// The icon's file in `theme`, nearest to `side`; empty when the theme lacks it.
    std::string inTheme(const Theme& theme, const std::string& themeName, const std::string& name, int side);

    Places places_;
    std::optional<platform::PlaceResolver> resolver_; ///< the look-up's, during `find`
    std::map<std::string, Theme> themes_;
    std::unordered_map<std::string, std::unordered_set<std::string>> listings_;
};

} // namespace pelx
