/*
 * Finds the home, data, settings and temporary folders of the running process. The home comes from
 * the environment, then from the password database, and the other lookups start from it. The
 * temporary folder is accepted only after a comparison with the home's own folders, all resolved
 * through one shared function.
 */
#include "Platform/Process/ProcessFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "Platform/Files/PathComponents.h"
#include "Platform/Process/UserFolders.h"
#include "Platform/Process/XdgFolders.h"

namespace pelx::platform {

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return withoutTrailingSlashes(home);
    return withoutTrailingSlashes(accountHome().value_or("/"));
}

std::optional<std::string> accountHome() {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing entry also returns 0 but leaves found null, so both are tested. The name points
    // into buffer and is copied into the result before buffer goes away.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return std::nullopt;
}

std::string dataHome() { return dataHomeOf(homeDirectory()); }

std::string dataHomeOf(const std::string& home) { return XdgFolders::of(home).data; }

std::string configHomeOf(const std::string& home) { return XdgFolders::of(home).config; }

std::string temporaryDirectory() {
    const char* value = std::getenv("TMPDIR");
    // An empty value fails here too, as its first character is the terminator.
    if (!value || *value != '/') return "/tmp";
    const std::string home = homeDirectory();
    const ConfiguredFolder::PlaceOf placeOf = ConfiguredFolder::machinePlaces();
    const XdgFolders xdg = XdgFolders::of(home);
    std::vector<ConfiguredFolder> users;
    for (const std::string& folder :
         UserFolders::resolve(UserFolders::readUserDirs(xdg.config), home, xdg, placeOf).all())
        users.push_back(ConfiguredFolder::of(folder, placeOf));
    std::vector<ConfiguredFolder> kept = users;
    // Base folders join kept but not users, so a temporary folder inside the cache folder can pass
    // while one inside a user folder cannot.
    for (const std::string& base : {xdg.data, xdg.config, xdg.cache, xdg.state})
        kept.push_back(ConfiguredFolder::of(base, placeOf));
    const ConfiguredFolder folder = ConfiguredFolder::of(value, placeOf);
    // Gives the path as written, not the place its links lead to.
    return folder.keepsClearOf(ConfiguredFolder::of(home, placeOf), kept, users) ? folder.written : "/tmp";
}

} // namespace pelx::platform
