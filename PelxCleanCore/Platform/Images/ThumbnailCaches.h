#pragma once

#include <string>
#include <vector>

namespace pelx::platform {

/// The folders where the desktop keeps thumbnails of the pictures of `home`: "thumbnails" in its
/// XDG cache folder, and the older "~/.thumbnails". Their pictures are small copies of others,
/// never the user's own. Reads what `XdgFolders::of` reads; any thread.
[[nodiscard]] std::vector<std::string> thumbnailCaches(const std::string& home);
/// The same with the cache folder of `home` already read (`XdgFolders::cache`): reads nothing.
[[nodiscard]] std::vector<std::string> thumbnailCaches(const std::string& home, const std::string& cacheHome);

} // namespace pelx::platform
