#include "Platform/Process/ProcessFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "Platform/Files/PathComponents.h"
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
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return std::nullopt;
}

std::string dataHome() { return dataHomeOf(homeDirectory()); }

std::string dataHomeOf(const std::string& home) { return XdgFolders::of(home).data; }

std::string configHomeOf(const std::string& home) { return XdgFolders::of(home).config; }

std::string temporaryDirectory() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') return tmp;
    return "/tmp";
}

} // namespace pelx::platform
