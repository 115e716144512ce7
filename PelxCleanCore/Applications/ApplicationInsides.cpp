#include "Applications/ApplicationInsides.h"

#include <algorithm>
#include <array>

#include "Platform/Applications/FlatpakInstallation.h"
#include "Platform/Files/PathComponents.h"

namespace pelx::ApplicationInsides {

namespace {

void addOnce(std::vector<std::string>& folders, const std::string& folder) {
    if (std::ranges::find(folders, folder) == folders.end()) folders.push_back(folder);
}

void addInstallation(std::vector<std::string>& folders, const std::string& installation) {
    static constexpr std::array<const char*, 4> insides{"app", "runtime", "repo", "exports"};
    for (const char* inside : insides) addOnce(folders, joinedPath(installation, inside));
}

} // namespace

std::vector<std::string> written(const ApplicationSources& sources) {
    std::vector<std::string> folders;
    if (!sources.dataHome.empty()) addInstallation(folders, joinedPath(sources.dataHome, "flatpak"));
    if (!sources.systemFlatpak.empty()) addInstallation(folders, sources.systemFlatpak);
    if (!sources.snapRoot.empty()) addOnce(folders, sources.snapRoot);
    if (!sources.snapFiles.empty()) {
        addOnce(folders, joinedPath(parentPath(sources.snapFiles), "snap"));
        addOnce(folders, sources.snapFiles);
    }
    return folders;
}

std::vector<std::string> folders(const ApplicationSources& sources) {
    std::vector<std::string> folders = written(sources);
    for (const FlatpakInstallation& installation : FlatpakInstallation::list(
             sources.dataHome, sources.systemFlatpak, sources.flatpakInstallationsConfig))
        addInstallation(folders, installation.path);
    return folders;
}

} // namespace pelx::ApplicationInsides
