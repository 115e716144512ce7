#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Base/Date.h"

namespace pelx::TrashInfo {

/// The text of a `.trashinfo` file: the "[Trash Info]" group with the percent-encoded `Path`
/// and the local `DeletionDate` (YYYY-MM-DDThh:mm:ss). `pathValue` is stored byte-exact, so a
/// name that is not UTF-8 comes back unchanged.
[[nodiscard]] std::string contents(std::string_view pathValue, Date deletionDate);

/// The decoded `Path` of the "[Trash Info]" group, or nothing when the text has no such group,
/// no Path key, or a malformed escape.
[[nodiscard]] std::optional<std::string> pathValue(std::string_view contents);

/// The `DeletionDate` of the "[Trash Info]" group as written, or nothing when there is none.
[[nodiscard]] std::optional<std::string> deletionDate(std::string_view contents);

/// Every byte except ASCII letters, digits, "-", "_", ".", "~" and "/" written as %XX.
[[nodiscard]] std::string percentEncoded(std::string_view bytes);

} // namespace pelx::TrashInfo
