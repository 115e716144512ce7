#include "Applications/ApplicationSources.h"

#include <unistd.h>

#include "Platform/Files/PathComponents.h"
#include "Platform/Process/XdgFolders.h"

namespace pelx {

ApplicationSources ApplicationSources::machine(const std::string& home,
                                               std::vector<std::string> bundleFolders) {
    ApplicationSources sources = homeOnly(home);
    sources.bundleFolders = std::move(bundleFolders);
    sources.systemDesktopFolders = {"/usr/share/applications", "/usr/local/share/applications"};
    sources.systemFlatpak = "/var/lib/flatpak";
    sources.flatpakInstallationsConfig = "/etc/flatpak/installations.d";
    sources.snapRoot = "/snap";
    sources.snapFiles = "/var/lib/snapd/snaps";
    return sources;
}

ApplicationSources ApplicationSources::homeOnly(const std::string& home) {
    ApplicationSources sources;
    sources.dataHome = platform::XdgFolders::of(home).data;
    sources.userDesktopFolder = joinedPath(sources.dataHome, "applications");
    sources.bundleFolders = {joinedPath(home, "Applications")};
    sources.appImageFolders = {joinedPath(home, "Applications"), joinedPath(home, ".local/bin")};
    sources.home = home;
    sources.owner = ::geteuid();
    return sources;
}

} // namespace pelx
