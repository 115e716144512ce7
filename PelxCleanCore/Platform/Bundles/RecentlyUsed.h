#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Base/Date.h"

namespace pelx::RecentlyUsed {

/// The desktop's shared list of recently used files: $XDG_DATA_HOME/recently-used.xbel, or
/// ~/.local/share/recently-used.xbel when XDG_DATA_HOME is unset or relative.
[[nodiscard]] std::string defaultListPath();

/// For each local file the list names (file: URLs, percent-decoded to the exact path bytes),
/// the latest of the dates recorded for it: added, modified, visited and each application's
/// last registration. Entries without a readable date are left out. Tolerant of malformed
/// text: what cannot be read is skipped. Pure.
[[nodiscard]] std::map<std::string, Date> parse(std::string_view xbel);

/// When the file at `path` was last used according to the list at `listPath`; nothing when
/// the list is missing or unreadable or does not name the file. The list is parsed once and
/// kept until its modification time, size or identity changes. Callable from any thread.
[[nodiscard]] std::optional<Date> lastUse(const std::string& path,
                                          const std::string& listPath = defaultListPath());

} // namespace pelx::RecentlyUsed
