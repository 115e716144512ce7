/*
 * Lists two thumbnail folders for a home, the cache one first; the one-argument form looks up the
 * cache folder, then hands over to the other.
 */
#include "Platform/Images/ThumbnailCaches.h"

#include "Platform/Files/PathComponents.h"
#include "Platform/Process/XdgFolders.h"

namespace pelx::platform {

std::vector<std::string> thumbnailCaches(const std::string& home) {
    return thumbnailCaches(home, XdgFolders::of(standardizedPath(home)).cache);
}

std::vector<std::string> thumbnailCaches(const std::string& home, const std::string& cacheHome) {
    return {joinedPath(cacheHome, "thumbnails"), joinedPath(standardizedPath(home), ".thumbnails")};
}

} // namespace pelx::platform
