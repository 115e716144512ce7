#pragma once

#include <string>

#include "Base/Date.h"

namespace pelx {

/// `when` as an internet date-time (ISO 8601) in UTC with whole seconds and the "Z" suffix,
/// "2026-12-16T10:27:17Z"; the fraction is dropped (rounded toward the past). Pure.
[[nodiscard]] std::string internetDateTime(Date when);

} // namespace pelx
