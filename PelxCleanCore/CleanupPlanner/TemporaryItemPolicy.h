#pragma once

#include <string>

namespace pelx {

/// Whether an entry of the shared temporary folder may be proposed for removal. /tmp holds other
/// users' files and live session folders (multiplexer and agent sockets keep old modification
/// times while in use), so only an entry owned by `ownerID` that is no socket or FIFO qualifies,
/// and a folder only when it can be listed and holds no socket or FIFO at its top level. Never
/// follows a symbolic link. False when the entry cannot be examined. Any thread.
[[nodiscard]] bool mayProposeTemporaryItem(const std::string& path, unsigned ownerID);

} // namespace pelx
