#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Base/EnumNames.h"
#include "StorageAccounting/FileCategory.h"

namespace pelx {

/// The two colour tables of file categories in the storage map and the overview's breakdown.
/// Palette colours are the same in both appearances. Constant data; any thread.
enum class MapPalette { pelx, colorblind };

inline constexpr EnumNames<MapPalette, 2> mapPaletteNames{
    {{MapPalette::pelx, "pelx"}, {MapPalette::colorblind, "colorblind"}}};
inline constexpr std::array<MapPalette, 2> allMapPalettes = mapPaletteNames.values();

[[nodiscard]] constexpr std::string_view rawValue(MapPalette palette) {
    return mapPaletteNames.name(palette);
}
/// Exact, case-sensitive match of the raw value, else nothing.
[[nodiscard]] constexpr std::optional<MapPalette> mapPaletteFromRawValue(std::string_view text) {
    return mapPaletteNames.value(text);
}

/// "Pelx" or "Colour-blind friendly", localised.
[[nodiscard]] std::string title(MapPalette palette);

/// Red, green and blue fractions (byte / 255) of `category` in `palette`.
struct PaletteColor {
    double red;
    double green;
    double blue;
};
[[nodiscard]] PaletteColor color(MapPalette palette, FileCategory category);

/// The table's 0xRRGGBB value of `category`.
[[nodiscard]] uint32_t colorValue(MapPalette palette, FileCategory category);

} // namespace pelx
