#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Applications/SnapYaml.h"

namespace pelx {

/// The Snaps of a machine. snapd mounts each one under a mount folder (/snap, or
/// /var/lib/snapd/snap where /snap is no link to it): <mount>/<name>/current is the revision in
/// use and its meta/snap.yaml describes it. The compressed images it mounts are
/// <snap files>/<name>_<revision>.snap. Reading never runs snap. A plain value; any thread.
struct SnapInstallation {
    struct Snap {
        std::string name;     ///< the folder's name, the Snap's identity ("<name>_<key>" for an instance)
        std::string folder;   ///< <mount>/<name>
        std::string revision; ///< where current points; "x1"... for a Snap installed from a file
        std::string file;     ///< the .snap image: what the Snap takes on disk
        SnapYaml yaml;

        /// True for a Snap installed from a local file rather than a store.
        [[nodiscard]] bool isLocal() const { return revision.starts_with('x'); }
    };

    /// What the folders said: the installed names, or that Snap could not be read.
    struct Names {
        /// Every name mounted or with an image, in name order; bases and snapd included.
        std::vector<std::string> names;
        /// False when snapd's folder exists but none of the folders could be listed: the
        /// installed Snaps are then unknown.
        bool read = true;
        /// The folders that exist but could not be listed (or snapd's folder, when each of them
        /// is missing): what to name when Snap is unread.
        std::vector<std::string> unreadable;
    };

    std::vector<std::string> mounts; ///< "/snap", "/var/lib/snapd/snap"
    std::string snapFiles;           ///< "/var/lib/snapd/snaps"
    std::string snapd;               ///< "/var/lib/snapd": Snap exists on the machine when it does

    /// The installed names: those of the mount folders (links followed: /snap may be a link to
    /// /var/lib/snapd/snap) and of the images (<name>_<revision>.snap: the name before the last
    /// "_"; the partial/ downloads left out). Read when any of these folders can be listed; read
    /// and empty when snapd's folder does not exist; unread otherwise.
    [[nodiscard]] Names names() const;

    /// The application Snaps (not bases, cores or snapd) mounted with a readable current revision,
    /// parallel instances included, in name order, each once (the first mount folder that has it).
    [[nodiscard]] std::vector<Snap> snaps() const;
};

/// True when `name` is a well-formed Snap name: lower-case letters, digits and "-", with a
/// letter, at most 40 bytes, not starting or ending with "-".
[[nodiscard]] bool isSnapName(std::string_view name);

/// True when `name` names a parallel instance of a Snap: "<snap name>_<key>", the key 1 to 10
/// lower-case letters or digits.
[[nodiscard]] bool isSnapInstanceName(std::string_view name);

} // namespace pelx
