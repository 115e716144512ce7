/*
 * Fills in the places where applications and the things that start them are looked for. homeOnly
 * sets what follows from one home and leaves the system roots empty; machine starts from that and
 * adds the system roots and what this process's environment names. Lists begun by homeOnly are
 * appended to, so the home's folders stay ahead of the system's.
 */
#include "Applications/ApplicationSources.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "Applications/SessionVariables.h"
#include "Base/TextPieces.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Process/UserFolders.h"

namespace pelx {

ApplicationSources ApplicationSources::machine(const std::string& home,
                                               std::vector<std::string> bundleFolders,
                                               const platform::PlaceResolver::Sources& places) {
    ApplicationSources sources = homeOnly(home, places);
    sources.bundleFolders = std::move(bundleFolders);
    sources.systemFlatpak = "/var/lib/flatpak";
    sources.flatpakInstallationsConfig = "/etc/flatpak/installations.d";
    sources.snapMounts = {"/snap", "/var/lib/snapd/snap"};
    sources.snapFiles = "/var/lib/snapd/snaps";
    sources.snapd = "/var/lib/snapd";
    // An unset variable gives no value, while one set to nothing gives an empty string; the uses
    // below treat both alike.
    const platform::XdgFolders::Lookup environment = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    // Has to run after both Flatpak paths have their defaults, the user's from homeOnly and the
    // system's from above, since a later assignment would undo the move.
    sources.moveFlatpakInstallations(environment);
    sources.variables = SessionVariables::ofThisProcess();
    // The fallback replaces only an unset or empty variable. Relative elements are dropped, so
    // "share:/opt/share" gives just "/opt/share", and a value with relative elements alone gives
    // an empty list, not the fallback.
    const auto list = [&](const char* variable, std::string_view fallback) {
        const std::string value = environment(variable).value_or("");
        std::vector<std::string> folders;
        for (const std::string_view folder :
             textPieces(value.empty() ? fallback : std::string_view(value), ':'))
            if (folder.starts_with('/')) folders.emplace_back(folder);
        return folders;
    };
    for (const std::string& folder : list("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/")) {
        sources.systemDesktopFolders.push_back(joinedPath(folder, "applications"));
        sources.busServiceFolders.push_back(joinedPath(folder, "dbus-1/services"));
        sources.desktopActionFolders.push_back(joinedPath(folder, "file-manager/actions"));
    }
    for (const std::string& folder : list("XDG_CONFIG_DIRS", "/etc/xdg")) {
        sources.systemAutostartFolders.push_back(joinedPath(folder, "autostart"));
        sources.systemUnitFolders.push_back(joinedPath(folder, "systemd/user"));
    }
    sources.systemUnitFolders.insert(sources.systemUnitFolders.end(),
                                     {"/etc/systemd/user", "/run/systemd/user"});
    // The data folders are gone through a second time because their unit folders must come after
    // those in /etc and /run; adding them in the first loop would change the order of precedence.
    for (const std::string& folder : list("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/"))
        sources.systemUnitFolders.push_back(joinedPath(folder, "systemd/user"));
    sources.systemUnitFolders.insert(sources.systemUnitFolders.end(),
                                     {"/usr/local/lib/systemd/user", "/usr/lib/systemd/user"});
    for (const char* folder : {"/run", "/etc", "/usr/local/lib", "/usr/lib"})
        sources.environmentGeneratorFolders.push_back(std::string(folder) +
                                                      "/systemd/user-environment-generators");
    // A relative element (an empty one is ".") is searched from the folder a program starts in.
    std::string path = environment("PATH").value_or("");
    if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
    // Empty elements count here, so they are kept: "/a::b" gives "/a", "." and "b", and a colon at
    // the end gives a last ".".
    for (size_t start = 0;;) {
        const size_t end = path.find(':', start);
        const std::string_view folder = std::string_view(path).substr(start, end - start);
        sources.searchPath.emplace_back(folder.empty() ? std::string_view(".") : folder);
        // The loop must stop before the next start is computed: npos plus one wraps round to zero,
        // and the search would begin again without end.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return sources;
}

// Sets no system path, and since empty means "do not look there", the result stays within the
// home's own places. These may still lie outside the home folder itself when the base or user
// folders are configured elsewhere.
ApplicationSources ApplicationSources::homeOnly(const std::string& home,
                                                const platform::PlaceResolver::Sources& places) {
    ApplicationSources sources;
    const platform::XdgFolders xdg = platform::XdgFolders::of(home, places);
    // A reference into xdg, which therefore has to stay alive until the end of the function.
    const std::string& dataHome = xdg.data;
    sources.userDesktopFolder = joinedPath(dataHome, "applications");
    sources.userFlatpak = joinedPath(dataHome, "flatpak");
    sources.bundleFolders = {joinedPath(home, "Applications")};
    // The Applications folder serves twice, for bundles above and for AppImages here.
    sources.appImageFolders = {joinedPath(home, "Applications"), joinedPath(home, ".local/bin")};
    sources.otherAppImageFolders = {joinedPath(home, "bin")};
    const platform::UserFolders userFolders = platform::UserFolders::of(home, places);
    // The downloads folder is optional; without one, only the home's "bin" is kept in this list.
    if (userFolders.downloads) sources.otherAppImageFolders.push_back(*userFolders.downloads);
    sources.userAutostartFolder = joinedPath(xdg.config, "autostart");
    sources.unitFolders = {joinedPath(xdg.config, "systemd/user"), joinedPath(dataHome, "systemd/user")};
    sources.busServiceFolders = {joinedPath(dataHome, "dbus-1/services")};
    sources.serviceMenuFolders = {joinedPath(dataHome, "kio/servicemenus"),
                                  joinedPath(dataHome, "kservices5/ServiceMenus")};
    sources.fileManagerScriptFolders = {joinedPath(dataHome, "nautilus/scripts"),
                                        joinedPath(dataHome, "nemo/scripts"),
                                        joinedPath(xdg.config, "caja/scripts")};
    sources.fileManagerActionFolders = {joinedPath(dataHome, "nemo/actions")};
    sources.desktopActionFolders = {joinedPath(dataHome, "file-manager/actions")};
    for (const char* name : {".xprofile", ".xsessionrc", ".xsession", ".xinitrc"})
        sources.sessionScripts.push_back(joinedPath(home, name));
    for (const char* name : {"autostart-scripts", "plasma-workspace/env", "plasma-workspace/shutdown"})
        sources.sessionScriptFolders.push_back(joinedPath(xdg.config, name));
    sources.customActions = joinedPath(xdg.config, "Thunar/uca.xml");
    sources.desktopFolder = userFolders.desktopLaunchers;
    sources.configHome = xdg.config;
    sources.home = home;
    sources.places = places;
    // The effective user counts, not the real one, so under a changed user id programs are matched
    // against that user.
    sources.owner = ::geteuid();
    return sources;
}

void ApplicationSources::moveFlatpakInstallations(const platform::XdgFolders::Lookup& environment) {
    const auto move = [&](const char* variable, std::string& installation) {
        // A missing or empty value leaves the installation where it was. Slashes at the end are
        // cut, so "/opt/flatpak/" is stored as "/opt/flatpak" and compares equal to the same
        // folder written without one.
        if (const auto value = environment(variable); value && !value->empty())
            installation = withoutTrailingSlashes(*value);
    };
    move("FLATPAK_USER_DIR", userFlatpak);
    move("FLATPAK_SYSTEM_DIR", systemFlatpak);
}

} // namespace pelx
