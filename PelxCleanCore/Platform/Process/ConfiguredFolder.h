#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Platform/Volumes/PlaceResolver.h"

namespace pelx::platform {

/// A folder named by the user's configuration (an XDG base folder, a user folder, the temporary
/// folder), as written and where its links lead, with the tests that keep such folders apart.
/// Every test holds when it holds as written or as resolved: a value that reaches the home
/// through a link is the home. A plain value; any thread.
struct ConfiguredFolder {
    std::string written;                       ///< absolute, tidied as text
    std::optional<PlaceResolver::Place> place; ///< where it leads; nothing: that could not be told

    /// Where a path leads; nothing when that cannot be told (`PlaceResolver::resolve`).
    using PlaceOf = std::function<std::optional<PlaceResolver::Place>(const std::string&)>;

    /// `path` (absolute) as written and as `placeOf` resolves it. An empty `placeOf` resolves
    /// nothing: the place is the written path, an existing folder of the effective user.
    [[nodiscard]] static ConfiguredFolder of(const std::string& path, const PlaceOf& placeOf);
    /// Follows links on this machine with one `PlaceResolver` made of `sources`, shared by the
    /// copies of the function: for one batch of look-ups, on one thread at a time.
    [[nodiscard]] static PlaceOf machinePlaces(const PlaceResolver::Sources& sources = {});

    /// True when this folder is `other` or one of its ancestors ("/" holds every folder).
    [[nodiscard]] bool holds(const ConfiguredFolder& other) const;
    /// True when this folder is `other`.
    [[nodiscard]] bool isSame(const ConfiguredFolder& other) const;
    /// True when this folder lies inside `other` and is not `other` itself.
    [[nodiscard]] bool isInside(const ConfiguredFolder& other) const;

    /// True when it could be resolved and is neither `home` nor above it, neither is nor holds
    /// any of `kept`, and lies inside none of `interiors`.
    [[nodiscard]] bool keepsClearOf(const ConfiguredFolder& home, const std::vector<ConfiguredFolder>& kept,
                                    const std::vector<ConfiguredFolder>& interiors) const;
    /// True when it leads to a folder, or to nothing yet, that the effective user owns (where
    /// nothing is yet: the folder it would be made in).
    [[nodiscard]] bool isOwnFolder() const;
};

} // namespace pelx::platform
