#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelx {

/// One folder of the home Library searched for an application's files, with the name endings
/// cut off an entry's name before it is compared ("" stands for comparing the whole name).
struct LibraryLocation {
    std::string dir; ///< relative to the home folder, e.g. "Library/Caches"
    std::vector<std::string> suffixes;

    /// `name` without the first non-empty suffix of the row that it ends with (case-sensitive),
    /// else the whole name.
    [[nodiscard]] std::string_view stem(std::string_view name) const {
        for (const std::string& suffix : suffixes)
            if (!suffix.empty() && name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
        return name;
    }
};

} // namespace pelx
