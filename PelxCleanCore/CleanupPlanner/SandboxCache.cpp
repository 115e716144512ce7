#include "CleanupPlanner/SandboxCache.h"

#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {

SandboxCache SandboxCache::flatpak(const std::string& home, const std::string& id) {
    return {id, joinedPath(home, ".var/app/" + id + "/cache"), id};
}

SandboxCache SandboxCache::snap(const std::string& home, const std::string& name) {
    return {name, joinedPath(home, "snap/" + name + "/common/.cache"), name + "_" + name};
}

std::vector<SandboxCache> SandboxCache::of(const std::string& home) {
    std::vector<SandboxCache> caches;
    const auto add = [&](const std::string& folder,
                         SandboxCache (*make)(const std::string&, const std::string&)) {
        for (const std::string& name :
             FolderListing::names(joinedPath(home, folder)).value_or(std::vector<std::string>{}))
            if (!name.starts_with('.')) caches.push_back(make(home, name));
    };
    add(".var/app", &SandboxCache::flatpak);
    add("snap", &SandboxCache::snap);
    return caches;
}

} // namespace pelx
