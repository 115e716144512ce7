#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Process/XdgFolders.h"

namespace pelx::platform {

/// The eight XDG user folders of one home, each an absolute path without trailing "/", or
/// nothing when the user switched it off.
///
/// Read from `<config>/user-dirs.dirs` (lines `XDG_<NAME>_DIR="<value>"`, "$HOME" read as the
/// home; the last line of a name wins). They are localized ("~/Téléchargements"), so no code may
/// assume the English names. A folder whose line is missing, relative, an ancestor of the home,
/// is or holds one of the base folders, lies in the cache folder (whose entries are cleaned), or
/// names the same folder as another line gets its usual English name under the home; a line
/// naming the home itself switches that folder off (a home full of "downloads" is no downloads
/// folder). A folder inside another user folder ("~/Documents/Downloads") is taken as written:
/// both are the user's folders, and whoever lists one must leave the other out. Each test holds as written
/// and with links followed (a line leading to the home through a link names the home); a line whose links
/// cannot be followed gets the usual name. The folders keep their lines as written. A plain value; any
/// thread.
struct UserFolders {
    std::optional<std::string> desktop;
    std::optional<std::string> documents;
    std::optional<std::string> downloads;
    std::optional<std::string> music;
    std::optional<std::string> pictures;
    std::optional<std::string> publicShare;
    std::optional<std::string> templates;
    std::optional<std::string> videos;

    /// The folders that are on, in the order above.
    [[nodiscard]] std::vector<std::string> all() const;

    /// The folders of `home`, its base folders from `XdgFolders::of(home)`. Reads one small file
    /// and the links on the way to each folder, as `XdgFolders::of` does; any thread.
    [[nodiscard]] static UserFolders of(const std::string& home);
    /// The folders of `home` from the text of its user-dirs.dirs (nothing: no file). `placeOf`
    /// follows links; with an empty one every path is taken as written and the function is pure.
    [[nodiscard]] static UserFolders resolve(const std::optional<std::string>& userDirs,
                                             const std::string& home, const XdgFolders& xdg,
                                             const ConfiguredFolder::PlaceOf& placeOf = {});

    /// The eight usual English names under `home`.
    [[nodiscard]] static std::vector<std::string> defaults(const std::string& home);
    /// Every absolute folder, other than the home, that the lines of `userDirs` name, unchecked.
    [[nodiscard]] static std::vector<std::string> named(const std::string& userDirs, const std::string& home);
    /// The text of `<configFolder>/user-dirs.dirs`; nothing when it cannot be read.
    [[nodiscard]] static std::optional<std::string> readUserDirs(const std::string& configFolder);

    friend bool operator==(const UserFolders&, const UserFolders&) = default;
};

} // namespace pelx::platform
