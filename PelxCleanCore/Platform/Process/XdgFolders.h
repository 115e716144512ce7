#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelx::platform {

/// The XDG base folders of one home, every one an absolute path without trailing "/".
///
/// A value from the environment ($XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_CACHE_HOME,
/// $XDG_STATE_HOME) replaces its default ("<home>/.local/share", "<home>/.config",
/// "<home>/.cache", "<home>/.local/state") only when it is absolute, is neither the home nor
/// one of its ancestors, and neither is nor holds another base folder (default or value) or one
/// of the home's user folders: a cache folder that is the settings folder or the documents would
/// otherwise be offered for cleaning. A value that fails is ignored and the default used.
/// A plain value; any thread.
struct XdgFolders {
    std::string data;
    std::string config;
    std::string cache;
    std::string state;

    /// Reads one environment variable; nothing when it is unset.
    using Lookup = std::function<std::optional<std::string>(const char* name)>;

    /// The folders of `home`. The environment counts only when `home` is the process's own home
    /// (`homeDirectory()`, trailing "/" aside): a moved home (a home override, another user's
    /// home) gets its defaults, whatever this process's variables say. Reads the environment and
    /// the home's user-dirs.dirs; any thread.
    [[nodiscard]] static XdgFolders of(const std::string& home);

    /// The folders of `home` with the variables `lookup` gives (an empty `lookup` gives none) and
    /// `userFolders`, the user folders to keep clear of. Pure.
    [[nodiscard]] static XdgFolders resolve(const std::string& home, const Lookup& lookup,
                                            const std::vector<std::string>& userFolders);

    friend bool operator==(const XdgFolders&, const XdgFolders&) = default;
};

} // namespace pelx::platform
