#include "Platform/Process/ProcessFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pelx::platform {

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    return accountHome().value_or("/");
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
    if (const char* value = std::getenv("XDG_DATA_HOME"); value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share";
}

std::string temporaryDirectory() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') return tmp;
    return "/tmp";
}

} // namespace pelx::platform
