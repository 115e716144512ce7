#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/EnumNames.h"
#include "CleanupPlanner/Risk.h"

namespace pelx {

/// One suggestion of the recommendation engine: a measured opportunity or risk, its evidence,
/// what acting costs and the section of the application that acts on it. A plain value.
struct Recommendation {
    /// The section that acts on a recommendation; the raw values equal the section identifiers.
    enum class Destination {
        duplicates,
        developer,
        caches,
        downloads,
        trash,
        largeFiles,
        history,
        applications
    };

    std::string id;                 ///< the rule's stable identifier, with the volume's for per-volume rules
    std::string title;              ///< one-line headline, localised
    std::string evidence;           ///< one or two sentences with the measured numbers
    std::vector<std::string> paths; ///< the paths concerned, for display
    int64_t measuredSize = 0;       ///< bytes concerned (bytes per day for growth); the sort key
    Risk risk = Risk::low;
    std::string consequence;     ///< what acting on it costs
    std::string suggestedAction; ///< what to do
    Destination destination = Destination::largeFiles;

    friend bool operator==(const Recommendation&, const Recommendation&) = default;
};

/// The case names, which equal the identifiers of the sections.
inline constexpr EnumNames<Recommendation::Destination, 8> destinationNames{{
    {Recommendation::Destination::duplicates, "duplicates"},
    {Recommendation::Destination::developer, "developer"},
    {Recommendation::Destination::caches, "caches"},
    {Recommendation::Destination::downloads, "downloads"},
    {Recommendation::Destination::trash, "trash"},
    {Recommendation::Destination::largeFiles, "largeFiles"},
    {Recommendation::Destination::history, "history"},
    {Recommendation::Destination::applications, "applications"},
}};

inline constexpr std::array<Recommendation::Destination, 8> allDestinations = destinationNames.values();

[[nodiscard]] constexpr std::string_view rawValue(Recommendation::Destination destination) {
    return destinationNames.name(destination);
}
/// The destination whose case name is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<Recommendation::Destination>
destinationFromRawValue(std::string_view text) {
    return destinationNames.value(text);
}

} // namespace pelx
