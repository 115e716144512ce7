#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Base/EnumNames.h"

namespace pelx {

/// Which size of an item is meant. Allocated is the default of every option and setting.
enum class SizeKind { logical, allocated };

/// The case names, which are also how a kind is stored as text.
inline constexpr EnumNames<SizeKind, 2> sizeKindNames{
    {{SizeKind::logical, "logical"}, {SizeKind::allocated, "allocated"}}};

inline constexpr std::array<SizeKind, 2> allSizeKinds = sizeKindNames.values();

[[nodiscard]] constexpr std::string_view rawValue(SizeKind kind) { return sizeKindNames.name(kind); }
/// The kind whose case name is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<SizeKind> sizeKindFromRawValue(std::string_view text) {
    return sizeKindNames.value(text);
}

} // namespace pelx
