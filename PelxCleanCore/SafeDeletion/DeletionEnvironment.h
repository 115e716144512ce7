#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Base/Date.h"

namespace pelx {

/// What a deletion run reads from the machine besides the items themselves. `system()` is the
/// real machine; tests replace single members. Members are called on the thread that runs
/// `DeletionEngine::execute`.
struct DeletionEnvironment {
    /// The bytes available on the volume that holds a folder, from the mount table; nothing
    /// when that volume cannot be found or asked.
    std::function<std::optional<int64_t>(const std::string& folder)> freeSpace;
    /// The clock that dates the report.
    std::function<Date()> now;

    [[nodiscard]] static DeletionEnvironment system();
};

} // namespace pelx
