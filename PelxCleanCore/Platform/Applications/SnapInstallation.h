#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Applications/SnapYaml.h"

namespace pelx {

/// The Snaps mounted under a root folder (/snap): each <root>/<name>/current is the revision in
/// use, its meta/snap.yaml describes it, and the compressed image it was mounted from is
/// <snap files>/<name>_<revision>.snap. Reading never runs snap. A plain value; any thread.
struct SnapInstallation {
    struct Snap {
        std::string name;     ///< the folder's name, the Snap's identity
        std::string folder;   ///< <root>/<name>
        std::string revision; ///< where current points; "x1"... for a Snap installed from a file
        std::string file;     ///< the .snap image: what the Snap takes on disk
        SnapYaml yaml;

        /// True for a Snap installed from a local file rather than a store.
        [[nodiscard]] bool isLocal() const { return revision.starts_with('x'); }
    };

    std::string root;      ///< "/snap"
    std::string snapFiles; ///< "/var/lib/snapd/snaps"

    /// `root` with its links resolved (it may be a link to /var/lib/snapd/snap); `root` when it
    /// cannot be resolved.
    [[nodiscard]] std::string folder() const;

    /// The names under `root`, in name order: an empty list when there is no such folder,
    /// nothing when it exists but cannot be read.
    [[nodiscard]] std::optional<std::vector<std::string>> names() const;

    /// The application Snaps (not bases, cores or snapd) with a readable current revision, in name
    /// order; nothing when `root` exists but cannot be read.
    [[nodiscard]] std::optional<std::vector<Snap>> snaps() const;
};

/// True when `name` is a well-formed Snap name: lower-case letters, digits and "-", with a
/// letter, at most 40 bytes, not starting or ending with "-".
[[nodiscard]] bool isSnapName(std::string_view name);

} // namespace pelx
