#include "Platform/Process/ProcessFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "Platform/Files/PathComponents.h"

namespace pelx::platform {

namespace {

/// The variable's value without trailing slashes when it is an absolute path.
std::optional<std::string> absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::nullopt;
    return withoutTrailingSlashes(value);
}

bool isOwnHome(const std::string& home) { return withoutTrailingSlashes(home) == homeDirectory(); }

} // namespace

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return withoutTrailingSlashes(home);
    return withoutTrailingSlashes(accountHome().value_or("/"));
}

std::optional<std::string> accountHome() {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return std::nullopt;
}

std::string dataHome() {
    if (std::optional<std::string> value = absoluteVariable("XDG_DATA_HOME")) return *value;
    const char* home = std::getenv("HOME");
    return joinedPath(home ? home : "", ".local/share");
}

std::string dataHomeOf(const std::string& home) {
    return isOwnHome(home) ? dataHome() : joinedPath(home, ".local/share");
}

std::string configHomeOf(const std::string& home) {
    if (isOwnHome(home))
        if (std::optional<std::string> value = absoluteVariable("XDG_CONFIG_HOME")) return *value;
    return joinedPath(home, ".config");
}

std::string temporaryDirectory() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') return tmp;
    return "/tmp";
}

} // namespace pelx::platform
