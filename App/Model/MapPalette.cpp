/*
 * Gives each file category a fixed colour in one of two palettes, as a packed number or as three
 * fractions from 0 to 1. The category's enum value is the index into both tables, so their order
 * must follow the enum.
 */
#include "Model/MapPalette.h"

#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

// Indexed by the declaration order of FileCategory: video, audio, image, archive, diskImage,
// installer, document, code, application, other.
constexpr std::array<uint32_t, 10> pelxTable{0x8B5CF6, 0xEC4899, 0xF59E0B, 0x64748B, 0x0EA5E9,
                                             0xEF4444, 0x22C55E, 0x06B6D4, 0x6366F1, 0x94A3B8};
constexpr std::array<uint32_t, 10> colorblindTable{0xCC79A7, 0xD55E00, 0xE69F00, 0x7F7F7F, 0x56B4E9,
                                                   0xB34700, 0x009E73, 0x0072B2, 0xF0E442, 0xA9A9A9};

} // namespace

std::string title(MapPalette palette) {
    return palette == MapPalette::colorblind ? L("Colour-blind friendly") : L("Pelx");
}

uint32_t colorValue(MapPalette palette, FileCategory category) {
    const auto& table = palette == MapPalette::colorblind ? colorblindTable : pelxTable;
    return table.at(static_cast<size_t>(category));
}

PaletteColor color(MapPalette palette, FileCategory category) {
    const uint32_t value = colorValue(palette, category);
    // Red is the top byte: 0x8B5CF6 splits into 139, 92 and 246, about 0.545, 0.361 and 0.965.
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

} // namespace pelx
