#pragma once

#include <string_view>

#include "StorageAccounting/FileCategory.h"

namespace pelx {

/// The symbol name that stands for `category` ("film", "waveform", …). Any thread.
[[nodiscard]] std::string_view symbolName(FileCategory category);

} // namespace pelx
