/*
 * Collects the identifiers of installed applications in one set and answers whether a given one is
 * among them. defaultSources names the folders, the constructor reads them once, and answers and
 * resolver search the same set. Constructor and lookups must fold case with the same function, or
 * installed applications would be missed.
 */
#include "Applications/ApplicationRegistry.h"

#include <cstdlib>

#include "Applications/AppInventory.h"
#include "Base/Utf8.h"
#include "Platform/Applications/DesktopEntry.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Process/ProcessFolders.h"

namespace pelx {

ApplicationRegistry::Sources ApplicationRegistry::defaultSources() {
    Sources sources;
    sources.desktopFileFolders.push_back(platform::dataHome() + "/applications");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string dataDirs = dirs && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    // For "/a:/b" the elements start at 0 and 3; the start then becomes 6, past the length of 5,
    // and the loop ends.
    while (start <= dataDirs.size()) {
        size_t colon = dataDirs.find(':', start);
        if (colon == std::string::npos) colon = dataDirs.size();
        const std::string dir = dataDirs.substr(start, colon - start);
        // Empty and relative elements are skipped, so no folder depends on the current directory.
        if (!dir.empty() && dir[0] == '/') sources.desktopFileFolders.push_back(dir + "/applications");
        start = colon + 1;
    }
    sources.flatpakFolders = {platform::dataHome() + "/flatpak/app", "/var/lib/flatpak/app"};
    sources.bundleFolders = AppInventory::defaultDirectories();
    return sources;
}

ApplicationRegistry::ApplicationRegistry(const Sources& sources) {
    std::set<std::string> ids;
    for (const std::string& folder : sources.desktopFileFolders)
        for (const auto& [id, path] : DesktopEntry::files(folder)) ids.insert(lowercased(id));
    for (const std::string& folder : sources.flatpakFolders)
        for (const std::string& name : FolderListing::names(folder).value_or(std::vector<std::string>{}))
            ids.insert(lowercased(name));
    for (const InstalledApp& app : AppInventory::discover(sources.bundleFolders))
        ids.insert(lowercased(app.bundleID));
    identifiers_ = std::make_shared<const std::set<std::string>>(std::move(ids));
}

bool ApplicationRegistry::answers(std::string_view identifier) const {
    return identifiers_->contains(lowercased(identifier));
}

LeftoverFinder::Resolver ApplicationRegistry::resolver() const {
    // The lambda holds its own shared pointer to the set instead of a pointer to the registry,
    // which may be destroyed before it.
    return [identifiers = identifiers_](const std::string& identifier) {
        return identifiers->contains(lowercased(identifier));
    };
}

} // namespace pelx
