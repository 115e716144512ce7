#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelx {

/// One Flatpak installation: a folder holding deployed applications (app/<id>/current/active)
/// and the repository configuration naming their remotes. Reading never runs flatpak; every
/// file read is outside input. A plain value; its functions read the disk from any thread.
struct FlatpakInstallation {
    /// A configured remote, from the installation's repo/config.
    struct Remote {
        std::string url;
        std::optional<std::string> title; ///< xa.title, when set and UTF-8
        bool verified = true;             ///< gpg-verify is not switched off
    };

    /// One deployed application.
    struct App {
        std::string id;     ///< the application id, e.g. "org.example.Notes"
        std::string folder; ///< <installation>/app/<id>: everything it installed
        std::string deploy; ///< the active deployment: <folder>/current/active
        std::string origin; ///< the remote it was installed from; empty when unknown
    };

    std::string id;   ///< "user", "default" (the system one) or the name in installations.d
    std::string path; ///< the installation folder
    bool user = false;

    /// The installations of a machine, and the places that kept some of them from being known.
    struct Listing {
        std::vector<FlatpakInstallation> installations;
        /// Declarations (.conf files) and installation folders that could not be read: the
        /// Flatpaks installed there are unknown.
        std::vector<std::string> unreadable;
    };

    /// The user installation at `userPath`, the system one at `systemPath` (either may be
    /// missing: nothing is installed there), then each `[Installation "<id>"]` with a `Path=`
    /// of the *.conf files of `configFolder`, in name order. Unreadable: a .conf that cannot be
    /// read (a link is followed to a regular file; over 1 MiB; not UTF-8 text; a
    /// declaration without an absolute Path or with a header that cannot be read), a config folder that
    /// exists but cannot be listed, a declared folder that is missing, and any installation folder that is a
    /// dangling link or that exists but is no folder. Folders that are links (to another disk) are given
    /// resolved. An empty path or folder is not looked at.
    [[nodiscard]] static Listing list(const std::string& userPath, const std::string& systemPath,
                                      const std::string& configFolder);

    /// The deployed applications in id order; an empty list when the installation has no app
    /// folder; nothing when listing that folder fails otherwise. Entries without an active
    /// deployment are left out. Names are never followed out of the installation: only the
    /// installation's own current/active links are.
    [[nodiscard]] std::optional<std::vector<App>> apps() const;

    /// The remotes of repo/config by name; empty when it cannot be read.
    [[nodiscard]] std::map<std::string, Remote> remotes() const;

    /// The option of `flatpak uninstall` that names this installation; empty when its id is no
    /// plain name a command line can carry as it is.
    [[nodiscard]] std::string commandOption() const;

    /// True when `url` is the main public store's (flathub.org or one of its hosts), whatever
    /// the remote is called locally.
    [[nodiscard]] static bool isFlathub(std::string_view url);
};

/// True when `id` is a well-formed Flatpak application id (at least three dot-separated
/// pieces of letters, digits, "_" and "-", none starting with a digit, at most 255 bytes).
[[nodiscard]] bool isFlatpakId(std::string_view id);

} // namespace pelx
