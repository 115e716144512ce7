#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelx {

/// Which size of an item is meant. Allocated is the default of every option and setting.
enum class SizeKind { logical, allocated };

inline constexpr std::array<SizeKind, 2> allSizeKinds{SizeKind::logical, SizeKind::allocated};

/// The case name, which is also how the kind is stored as text.
[[nodiscard]] constexpr std::string_view rawValue(SizeKind kind) {
    return kind == SizeKind::logical ? "logical" : "allocated";
}

/// The kind whose case name is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<SizeKind> sizeKindFromRawValue(std::string_view text) {
    if (text == "logical") return SizeKind::logical;
    if (text == "allocated") return SizeKind::allocated;
    return std::nullopt;
}

} // namespace pelx
