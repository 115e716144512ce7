#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Trash/TrashError.h"

namespace pelx {

/// Removes the entry `name` of the open folder `folder` for good, a folder with everything in it,
/// working only through descriptors: no symbolic link is ever followed (a link is removed as
/// itself), no folder on another device or mount is entered, and a folder the caller owns that
/// lacks read, write or search permission for its owner is opened up first so it can be
/// emptied. `shownPath` names the entry in errors. Removal goes on past a failure; the first
/// failure is returned (nothing when everything went), and what could not be removed stays.
/// Any depth is walked without recursion, holding at most 16 folders open: one further up is
/// opened again through ".." on the way back, and only while it is still the folder that was
/// left (else the removal stops there with `replaced`).
[[nodiscard]] std::optional<TrashError> removeTree(int folder, const std::string& name,
                                                   const std::string& shownPath, uint64_t device);

} // namespace pelx
