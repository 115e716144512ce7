/*
 * Maps between a home, its sandboxed applications and their cache folders. The listing runs each
 * visible folder name through the Flatpak or Snap builder, and the reverse lookup recognises the
 * same two path shapes, so a change to a shape must be made in both places.
 */
#include "CleanupPlanner/SandboxCache.h"

#include <algorithm>

#include "Base/IdentifierParts.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {

SandboxCache SandboxCache::flatpak(const std::string& home, const std::string& id) {
    return {id, joinedPath(home, ".var/app/" + id + "/cache"), id};
}

SandboxCache SandboxCache::snap(const std::string& home, const std::string& name) {
    return {name, joinedPath(home, "snap/" + name + "/common/.cache"), name};
}

std::optional<std::string> SandboxCache::applicationOf(std::string_view path) {
    const std::vector<std::string> parts = pathComponents(path);
    const size_t n = parts.size();
    // Matched from the end, so the depth of the home does not matter: in
    // "/home/u/.var/app/org.gimp.GIMP/cache" the id is the second component from the end.
    if (n >= 4 && parts[n - 4] == ".var" && parts[n - 3] == "app" && parts[n - 1] == "cache")
        return parts[n - 2];
    if (n >= 4 && parts[n - 4] == "snap" && parts[n - 2] == "common" && parts[n - 1] == ".cache")
        return parts[n - 3];
    return std::nullopt;
}

std::string SandboxCache::readableName(std::string_view application) {
    const std::vector<std::string_view> parts = identifierParts(application);
    if (parts.empty()) return std::string(application);
    std::string name(parts.back());
    if (parts.size() > 1 && isGenericIdentifierPart(name)) name = parts[parts.size() - 2];
    std::ranges::replace(name, '_', ' ');
    // A single capital anywhere leaves the name alone, so "GIMP" stays while "my app" becomes "My
    // app"; 32 is the ASCII distance between the cases.
    if (std::ranges::none_of(name, [](char c) { return c >= 'A' && c <= 'Z'; }) && name[0] >= 'a' &&
        name[0] <= 'z')
        name[0] = char(name[0] - 32);
    return name;
}

std::vector<SandboxCache> SandboxCache::of(const std::string& home) {
    std::vector<SandboxCache> caches;
    const auto add = [&](const std::string& folder,
                         SandboxCache (*make)(const std::string&, const std::string&)) {
        // A folder that cannot be listed counts as empty.
        for (const std::string& name :
             FolderListing::names(joinedPath(home, folder)).value_or(std::vector<std::string>{}))
            if (!name.starts_with('.')) caches.push_back(make(home, name));
    };
    add(".var/app", &SandboxCache::flatpak);
    add("snap", &SandboxCache::snap);
    return caches;
}

} // namespace pelx
