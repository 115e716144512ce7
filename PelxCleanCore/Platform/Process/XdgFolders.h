#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Process/ConfiguredFolder.h"

namespace pelx::platform {

/// The XDG base folders of one home, every one an absolute path without trailing "/".
///
/// A value from the environment ($XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_CACHE_HOME,
/// $XDG_STATE_HOME) replaces its default ("<home>/.local/share", "<home>/.config",
/// "<home>/.cache", "<home>/.local/state") only when it is absolute, is neither the home nor
/// one of its ancestors, neither is nor holds another base folder (default or value) or one of
/// the home's user folders, lies inside no user folder, and is a folder of the user's own (or
/// not made yet, in a folder of the user's own). Each test holds as written and with links
/// followed: a cache folder that is the settings folder, the documents, or a folder inside them
/// would otherwise be offered for cleaning. A value that fails, or whose links cannot be
/// followed, is ignored and the default used. The fields keep the values as written; links are
/// followed for the tests only, and for `cacheTarget`.
/// A plain value; any thread.
struct XdgFolders {
    std::string data;
    std::string config;
    std::string cache;
    std::string state;
    /// Where the entries of the cache folder are read: `cache` with its links followed, when
    /// that place passes the tests above; nothing when it does not. A cache folder that is a
    /// link to another disk is read there; one that leads to the home or into a document folder
    /// is not read at all.
    std::optional<std::string> cacheTarget;

    /// Reads one environment variable; nothing when it is unset.
    using Lookup = std::function<std::optional<std::string>(const char* name)>;

    /// The folders of `home`. The environment counts only when `home` is the process's own home
    /// (`homeDirectory()`, trailing "/" aside): a moved home (a home override, another user's
    /// home) gets its defaults, whatever this process's variables say. Reads the environment, the
    /// home's user-dirs.dirs and the links on the way to each folder, without waiting on a
    /// network mount that does not answer (a `PlaceResolver` of `sources`); any thread.
    [[nodiscard]] static XdgFolders of(const std::string& home, const PlaceResolver::Sources& sources = {});

    /// The two sets of folders `of(home)` chooses each folder from, without reading anything: the
    /// variables taken as written (those `of` counts for `home`, each passing the tests as text
    /// alone), and the defaults. Whoever must keep clear of the folders before they are read
    /// keeps clear of both; any thread.
    [[nodiscard]] static std::vector<XdgFolders> candidates(const std::string& home);

    /// The folders of `home` with the variables `lookup` gives (an empty `lookup` gives none),
    /// keeping clear of `userFolders`, the user folders as written (one that is the home or
    /// above it names nothing to keep clear of). `placeOf` follows links; an empty one takes
    /// every path as written, an existing folder of the user's own, and the function is pure.
    [[nodiscard]] static XdgFolders resolve(const std::string& home, const Lookup& lookup,
                                            const std::vector<std::string>& userFolders,
                                            const ConfiguredFolder::PlaceOf& placeOf = {});

    friend bool operator==(const XdgFolders&, const XdgFolders&) = default;
};

} // namespace pelx::platform
