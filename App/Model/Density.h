#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Base/EnumNames.h"

namespace pelx {

/// Row density of the large-files list. The settings window titles the cases itself.
enum class Density { comfortable, compact };

inline constexpr EnumNames<Density, 2> densityNames{
    {{Density::comfortable, "comfortable"}, {Density::compact, "compact"}}};
inline constexpr std::array<Density, 2> allDensities = densityNames.values();

[[nodiscard]] constexpr std::string_view rawValue(Density density) { return densityNames.name(density); }
/// Exact, case-sensitive match of the raw value, else nothing.
[[nodiscard]] constexpr std::optional<Density> densityFromRawValue(std::string_view text) {
    return densityNames.value(text);
}

} // namespace pelx
