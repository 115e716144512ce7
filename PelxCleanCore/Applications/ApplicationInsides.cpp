/*
 * Builds the list of folders that belong to the package tools. written only joins the paths given
 * in the sources; folders starts from its result and adds the installations found by
 * FlatpakInstallation::list. An installation that turns up in both adds nothing the second time,
 * and the order of first finding is kept.
 */
#include "Applications/ApplicationInsides.h"

#include <algorithm>
#include <array>

#include "Platform/Applications/FlatpakInstallation.h"
#include "Platform/Files/PathComponents.h"

namespace pelx::ApplicationInsides {

namespace {

void addOnce(std::vector<std::string>& folders, const std::string& folder) {
    // Paths are compared as text, so two spellings of one folder count as two.
    if (std::ranges::find(folders, folder) == folders.end()) folders.push_back(folder);
}

void addInstallation(std::vector<std::string>& folders, const std::string& installation) {
    static constexpr std::array<const char*, 4> insides{"app", "runtime", "repo", "exports"};
    for (const char* inside : insides) addOnce(folders, joinedPath(installation, inside));
}

} // namespace

std::vector<std::string> written(const ApplicationSources& sources) {
    std::vector<std::string> folders;
    // An empty path means that the place is not to be searched; without the test its four
    // subfolder names would be added all the same.
    if (!sources.userFlatpak.empty()) addInstallation(folders, sources.userFlatpak);
    if (!sources.systemFlatpak.empty()) addInstallation(folders, sources.systemFlatpak);
    for (const std::string& mount : sources.snapMounts)
        if (!mount.empty()) addOnce(folders, mount);
    if (!sources.snapFiles.empty()) addOnce(folders, sources.snapFiles);
    return folders;
}

std::vector<std::string> folders(const ApplicationSources& sources) {
    std::vector<std::string> folders = written(sources);
    for (const FlatpakInstallation& installation :
         FlatpakInstallation::list(sources.userFlatpak, sources.systemFlatpak,
                                   sources.flatpakInstallationsConfig)
             .installations)
        addInstallation(folders, installation.path);
    return folders;
}

} // namespace pelx::ApplicationInsides
