#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Base/Date.h"
#include "Platform/Volumes/MountTable.h"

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
    /// The mounts of this process, read once at the start of a move to the Trash. The real table
    /// unless replaced, so an environment that names only the other members still guards
    /// against the machine's mounts.
    std::function<MountTable()> mountTable = [] { return MountTable::read("/proc"); };

    [[nodiscard]] static DeletionEnvironment system();
};

} // namespace pelx
