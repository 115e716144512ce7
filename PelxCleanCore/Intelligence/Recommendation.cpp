/*
 * Converts sections to their text and back; the way back compares against `rawValue`, so both
 * directions share one spelling.
 */
#include "Intelligence/Recommendation.h"

namespace pelx {

std::string_view rawValue(Recommendation::Destination destination) {
    using Destination = Recommendation::Destination;
    switch (destination) {
    case Destination::duplicates:
        return "duplicates";
    case Destination::developer:
        return "developer";
    case Destination::caches:
        return "caches";
    case Destination::downloads:
        return "downloads";
    case Destination::trash:
        return "trash";
    case Destination::largeFiles:
        return "largeFiles";
    case Destination::history:
        return "history";
    case Destination::applications:
        return "applications";
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast.
    return "largeFiles";
}

std::optional<Recommendation::Destination> destinationFromRawValue(std::string_view text) {
    // The match is exact and case-sensitive: "trash" is found, "Trash" gives nothing.
    for (const Recommendation::Destination destination : allDestinations)
        if (rawValue(destination) == text) return destination;
    return std::nullopt;
}

} // namespace pelx
