#include "StorageAccounting/LeftOutPlaces.h"

#include "Platform/Images/ThumbnailCaches.h"
#include "Platform/Trash/TrashFolder.h"

namespace pelx {

LeftOutPlaces LeftOutPlaces::of(const std::string& home, std::vector<std::string> applicationInsides) {
    LeftOutPlaces places{std::move(applicationInsides), platform::thumbnailCaches(home)};
    // The Trash wherever the safety policy protects it.
    for (std::string& trash : TrashFolder::homeTrashPaths(home))
        places.excludedFolders.push_back(std::move(trash));
    return places;
}

} // namespace pelx
