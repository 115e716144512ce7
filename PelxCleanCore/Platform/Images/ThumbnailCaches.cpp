#include "Platform/Images/ThumbnailCaches.h"

#include "Platform/Files/PathComponents.h"
#include "Platform/Process/XdgFolders.h"

namespace pelx::platform {

std::vector<std::string> thumbnailCaches(const std::string& home) {
    const std::string standardHome = standardizedPath(home);
    return {joinedPath(XdgFolders::of(standardHome).cache, "thumbnails"),
            joinedPath(standardHome, ".thumbnails")};
}

} // namespace pelx::platform
