/*
 * Builds the lists of places that searches leave out, and finds the identities of folders on disk.
 * The shorter `of` reads the base folders and hands them to the longer one, which fills just the
 * package and excluded folders; the program's own files and folders stay empty for the caller to
 * set.
 */
#include "StorageAccounting/LeftOutPlaces.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "Platform/Files/PathComponents.h"
#include "Platform/Images/ThumbnailCaches.h"
#include "Platform/Trash/TrashFolder.h"

namespace pelx {

LeftOutPlaces LeftOutPlaces::of(const std::string& home, std::vector<std::string> applicationInsides) {
    return of(home, std::move(applicationInsides), platform::XdgFolders::of(home));
}

LeftOutPlaces LeftOutPlaces::of(const std::string& home, std::vector<std::string> applicationInsides,
                                const platform::XdgFolders& xdg) {
    LeftOutPlaces places{std::move(applicationInsides), platform::thumbnailCaches(home, xdg.cache)};
    // The Trash wherever the safety policy protects it.
    for (std::string& trash : TrashFolder::homeTrashPaths(home, xdg.data))
        places.excludedFolders.push_back(std::move(trash));
    return places;
}

std::vector<LeftOutPlaces::OwnFolder> LeftOutPlaces::identify(const std::vector<std::string>& folders,
                                                              const std::vector<std::string>& files) {
    std::vector<OwnFolder> found;
    const auto add = [&](const std::string& folder, std::string file) {
        struct stat status {};
        // `stat` follows links, so a linked folder yields the identity of its target.
        if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
        // Packed as the scan does, so the two compare equal: major 8, minor 1 gives 8388609.
        found.push_back({static_cast<int32_t>((::major(status.st_dev) << 20) | ::minor(status.st_dev)),
                         static_cast<uint64_t>(status.st_ino), std::move(file)});
    };
    for (const std::string& folder : folders) add(folder, {});
    // Just the parent folder is examined, so the file itself need not exist yet.
    for (const std::string& file : files) add(parentPath(file), lastPathComponent(file));
    return found;
}

} // namespace pelx
