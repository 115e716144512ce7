#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Process/XdgFolders.h"

namespace pelx::platform {

/// The eight XDG user folders of one home, each an absolute path without trailing "/", or
/// nothing when the user switched it off.
///
/// Read from `<config>/user-dirs.dirs` (lines `XDG_<NAME>_DIR="<value>"`, the value quoted or
/// not, "$HOME" read as the home and nothing else expanded; the last line of a name wins). They
/// are localized ("~/Téléchargements"), so no code may assume the English names. A missing or
/// relative line stands for the folder's usual English name under the home, in every rule below.
/// A folder whose line is an ancestor of the home, is or holds one of the base folders, lies in
/// the cache folder (whose entries are cleaned), or names the same folder as another folder gets
/// its usual name; a line naming the home itself switches that folder off (a home full of
/// "downloads" is no downloads folder). The downloads folder, whose entries are offered for
/// removal, never takes another's place: when it (its line, else its usual name) is the home or
/// above it, is or holds a base folder, lies in the cache folder, is another user folder, or
/// leads to a folder of another owner (a system folder), it is off and `downloadsClash` says
/// why. A folder inside another user folder ("~/Documents/Downloads") is taken as written: both
/// are the user's folders, and whoever lists one must leave the other out. Each test holds as
/// written and with links followed (a line leading to the home through a link names the home); a
/// line whose links cannot be followed gets the usual name. The folders keep their lines as
/// written; `places` and `downloadsTarget` say where they lead. A plain value; any thread.
struct UserFolders {
    std::optional<std::string> desktop;
    std::optional<std::string> documents;
    std::optional<std::string> downloads;
    std::optional<std::string> music;
    std::optional<std::string> pictures;
    std::optional<std::string> publicShare;
    std::optional<std::string> templates;
    std::optional<std::string> videos;

    /// Why the downloads folder is off: the place it names is no downloads folder of its own.
    struct DownloadsClash {
        enum class Kind {
            home,       ///< it is the home
            holdsHome,  ///< it is an ancestor of the home
            base,       ///< it is or holds a base folder (`other`)
            inCache,    ///< it lies in the cache folder (`other`)
            userFolder, ///< it is the user folder `otherName` at `other`
            system,     ///< it leads to `other`, a folder of another owner
            unresolved, ///< its usual name's links cannot be followed (a dead mount, a loop)
        };
        Kind kind = Kind::home;
        std::string downloads; ///< the folder it names, as written
        std::string other;     ///< the place it meets, as written (`system`: where it leads)
        /// `userFolder`: the usual English name of the other folder ("Documents").
        std::string otherName;
        /// True when it meets `other` only where links lead (a link to another folder).
        bool throughLink = false;

        friend bool operator==(const DownloadsClash&, const DownloadsClash&) = default;
    };
    /// Set exactly when `downloads` is off.
    std::optional<DownloadsClash> downloadsClash;
    /// Where the entries of the downloads folder are read: `downloads` itself, or where it leads
    /// when it is a link (a link to another disk is read there); set exactly when `downloads` is.
    std::optional<std::string> downloadsTarget;
    /// Where `downloads` leads, links above it followed too; set exactly when `downloads` is.
    std::optional<std::string> downloadsPlace;
    /// Where the folders that are on lead, links followed, for each whose place could be told;
    /// whoever protects the folders protects these places too, and a folder missing here is
    /// known only as written.
    std::vector<std::string> places;
    /// Where the desktop shows the Desktop's launchers (its "*.desktop"), as written: the folder
    /// the Desktop's line names, even where the Desktop is off or gets its usual name because
    /// that is the home ("$HOME/") or another user folder ("$HOME/Documents"), or where its
    /// links cannot be followed (a disk that does not answer: whoever reads the launchers finds
    /// they cannot be read); the home where the line names no folder (missing, or a file), as
    /// xdg-user-dirs rewrites such a line at the next login; the Desktop's usual name where the
    /// line is missing or names a folder above the home (no folder of the user's).
    std::string desktopLaunchers;

    /// The folders that are on, in the order above.
    [[nodiscard]] std::vector<std::string> all() const;

    /// The folders of `home`, its base folders from `XdgFolders::of(home, sources)`. Reads one small file
    /// and the links on the way to each folder, as `XdgFolders::of` does, through one
    /// `PlaceResolver` of `sources` (a folder behind a mount that does not answer within its
    /// time-out is known only as written); any thread.
    [[nodiscard]] static UserFolders of(const std::string& home, const PlaceResolver::Sources& sources = {});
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
