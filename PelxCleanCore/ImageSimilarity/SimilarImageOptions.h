#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Base/EnumNames.h"
#include "StorageAccounting/LeftOutPlaces.h"

namespace pelx {

/// What a similar-image search looks for and how. `SimilarImageOptions{}` gives every default.
struct SimilarImageOptions {
    /// Fast judges only hash-close pairs; thorough also compares feature prints of every pair,
    /// which finds crops, up to `thoroughLimit` candidates.
    enum class Mode { fast, thorough };

    Mode mode = Mode::fast;
    /// Smallest content length (scan node `logicalSize`) of a candidate.
    int64_t minimumSize = 8192;
    /// Hash distance at or below which a pair is accepted on the hash alone.
    int64_t strongHashThreshold = 4;
    /// Hash distance at or below which fast mode judges a pair and the feature-print rule applies.
    int64_t hashThreshold = 12;
    /// Feature-print distance at or below which thorough mode accepts any pair.
    float cropDistanceThreshold = 0.25f;
    /// Feature-print distance at or below which a hash-close pair is accepted; twice it scores 0.
    float distanceThreshold = 0.36f;
    /// Largest number of candidates that thorough mode takes; above it the search runs fast.
    int64_t thoroughLimit = 3000;
    /// Scan-tree node whose subtree is searched; 0 searches the whole tree.
    int32_t under = 0;
    /// Folders whose pictures are never candidates (`TreeQuery::leftOut`, package contents
    /// included): the desktop's thumbnail caches, which hold small copies of the very pictures
    /// searched, the Trash, the insides of applications. Packages are never searched either.
    LeftOutPlaces places;

    /// The lower-case extensions of candidate files. Built once on first use (thread-safe),
    /// never changed.
    [[nodiscard]] static const std::unordered_set<std::string>& extensions();

    friend bool operator==(const SimilarImageOptions&, const SimilarImageOptions&) = default;
};

/// The text forms of the modes: "fast" and "thorough".
inline constexpr EnumNames<SimilarImageOptions::Mode, 2> similarImageModeNames{
    {{SimilarImageOptions::Mode::fast, "fast"}, {SimilarImageOptions::Mode::thorough, "thorough"}}};

inline constexpr std::array<SimilarImageOptions::Mode, 2> allSimilarImageModes =
    similarImageModeNames.values();

[[nodiscard]] constexpr std::string_view rawValue(SimilarImageOptions::Mode mode) {
    return similarImageModeNames.name(mode);
}
/// The mode whose text form is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<SimilarImageOptions::Mode>
similarImageModeFromRawValue(std::string_view text) {
    return similarImageModeNames.value(text);
}

} // namespace pelx
