#pragma once

#include <array>
#include <optional>
#include <string>

#include "StorageAccounting/Measurement.h"

namespace pelx {

/// A file or folder of the home Library that belongs to an application, identified by its path.
struct AssociatedFile {
    /// How the entry was matched; ordered by value.
    enum class Confidence : int { nameMatch = 0, sharedGroup = 1, identifier = 2 };

    std::string path;     ///< home + "/" + location + "/" + entry name
    std::string location; ///< e.g. "Library/Caches", or "Library/Group Containers"
    Confidence confidence = Confidence::nameMatch;
    Measurement measurement;

    [[nodiscard]] const std::string& id() const { return path; }

    friend bool operator==(const AssociatedFile&, const AssociatedFile&) = default;
};

inline constexpr std::array<AssociatedFile::Confidence, 3> allConfidences{
    AssociatedFile::Confidence::nameMatch, AssociatedFile::Confidence::sharedGroup,
    AssociatedFile::Confidence::identifier};

/// "Name match only", "Shared by the developer's apps" or "Matches the bundle identifier",
/// localised.
[[nodiscard]] std::string title(AssociatedFile::Confidence confidence);
/// The confidence with integer value `value`, else nothing.
[[nodiscard]] std::optional<AssociatedFile::Confidence> confidenceFromRawValue(int value);

} // namespace pelx
