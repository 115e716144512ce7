#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "StorageAccounting/Measurement.h"

namespace pelx::platform {
class PlaceResolver;
}

namespace pelx::Measure {

/// Measures one item without following a final symbolic link: a file from its own metadata,
/// a folder by a full two-thread scan of it. Nothing when the path cannot be examined at all;
/// `incomplete` when a folder could be read only in part or not at all. Records which file the
/// item is (`fileID`, `device`) and where it is (`realPath`, its folder resolved through a place
/// resolver of its own, so a mount that does not answer leaves it unknown). Blocks for as long as
/// the walk takes, so call it off the main thread; any number of calls may run at once.
[[nodiscard]] std::optional<Measurement> item(const std::string& path);

/// `item`, with the item's folder resolved by `places`: one resolver serves a batch of items and
/// reads the mount table once. `places` is used by this call only while it runs. Without a
/// resolver the folder is not resolved (`realPath` stays unknown): for a caller that may not wait
/// on a mount's answer.
[[nodiscard]] std::optional<Measurement> itemWith(const std::string& path, platform::PlaceResolver* places);

/// `item`, where a stop requested on `stop` ends a folder's walk after the folders in hand
/// (`incomplete`).
[[nodiscard]] std::optional<Measurement> stoppableItem(const std::string& path, std::stop_token stop);

/// The regular files among `paths`, summed as the contents of one folder (`isDirectory`): links
/// and folders are not counted, so nothing is followed out of the list, and a path that cannot
/// be examined counts nothing. Any thread.
[[nodiscard]] Measurement regularFiles(const std::vector<std::string>& paths);

/// Bytes of the file that are shared with no clone, or nothing where the file system does
/// not tell. Never follows a final symbolic link.
[[nodiscard]] std::optional<int64_t> privateSize(const std::string& path);

} // namespace pelx::Measure
