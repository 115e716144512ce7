#include "StorageAccounting/LeftOutPlaces.h"

#include "Platform/Files/PathComponents.h"
#include "Platform/Images/ThumbnailCaches.h"
#include "Platform/Trash/TrashFolder.h"

namespace pelx {

LeftOutPlaces LeftOutPlaces::of(const std::string& home, std::vector<std::string> applicationInsides) {
    LeftOutPlaces places{std::move(applicationInsides), platform::thumbnailCaches(home)};
    // The Trash as the Trash service finds it, and at its default place, as the safety policy
    // protects both.
    places.excludedFolders.push_back(TrashFolder::homeTrashPath(home));
    const std::string byDefault = joinedPath(standardizedPath(home), ".local/share/Trash");
    if (byDefault != places.excludedFolders.back()) places.excludedFolders.push_back(byDefault);
    return places;
}

} // namespace pelx
