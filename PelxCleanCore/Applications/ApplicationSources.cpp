#include "Applications/ApplicationSources.h"

#include <unistd.h>

#include <cstdlib>

#include "Platform/Files/PathComponents.h"
#include "Platform/Process/UserFolders.h"

namespace pelx {

ApplicationSources ApplicationSources::machine(const std::string& home,
                                               std::vector<std::string> bundleFolders) {
    ApplicationSources sources = homeOnly(home);
    sources.bundleFolders = std::move(bundleFolders);
    sources.systemDesktopFolders = {"/usr/share/applications", "/usr/local/share/applications"};
    sources.systemFlatpak = "/var/lib/flatpak";
    sources.flatpakInstallationsConfig = "/etc/flatpak/installations.d";
    sources.snapMounts = {"/snap", "/var/lib/snapd/snap"};
    sources.snapFiles = "/var/lib/snapd/snaps";
    sources.snapd = "/var/lib/snapd";
    sources.moveFlatpakInstallations([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    return sources;
}

ApplicationSources ApplicationSources::homeOnly(const std::string& home) {
    ApplicationSources sources;
    const std::string dataHome = platform::XdgFolders::of(home).data;
    sources.userDesktopFolder = joinedPath(dataHome, "applications");
    sources.userFlatpak = joinedPath(dataHome, "flatpak");
    sources.bundleFolders = {joinedPath(home, "Applications")};
    sources.appImageFolders = {joinedPath(home, "Applications"), joinedPath(home, ".local/bin")};
    sources.otherAppImageFolders = {joinedPath(home, "bin")};
    if (const auto downloads = platform::UserFolders::of(home).downloads)
        sources.otherAppImageFolders.push_back(*downloads);
    sources.home = home;
    sources.owner = ::geteuid();
    return sources;
}

void ApplicationSources::moveFlatpakInstallations(const platform::XdgFolders::Lookup& environment) {
    const auto move = [&](const char* variable, std::string& installation) {
        if (const auto value = environment(variable); value && !value->empty())
            installation = withoutTrailingSlashes(*value);
    };
    move("FLATPAK_USER_DIR", userFlatpak);
    move("FLATPAK_SYSTEM_DIR", systemFlatpak);
}

} // namespace pelx
