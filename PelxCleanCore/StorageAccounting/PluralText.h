#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace Localizer {

/// As `text`, in the plural form `count` takes under the rule of the catalog that has `key`.
[[nodiscard]] std::string text(std::string_view key, int64_t count);

} // namespace Localizer

/// A text with a count: the localised text of `key` in the plural form `count` takes under the
/// catalog's "Plural-Forms" rule (English "1 item" and "2 items"; French takes the singular for 0
/// too), its placeholders filled from `arguments` as `L` fills them. `count` only chooses the
/// form; the arguments show it (usually as ByteFormat::count writes it). The keys stay the
/// English plural texts; po/en.po holds their English forms. `L` itself takes the form of its
/// first integer argument, so a text whose count is shown as an integer needs no `Ln`.
/// Callable from any thread.
[[nodiscard]] std::string Ln(std::string_view key, int64_t count, std::span<const TextArgument> arguments);

template <typename... Args>
requires(sizeof...(Args) > 0) [[nodiscard]] std::string
    Ln(std::string_view key, int64_t count, const Args&... args) {
    const TextArgument list[] = {TextArgument(args)...};
    return Ln(key, count, std::span<const TextArgument>(list));
}

} // namespace pelx
