/*
 * Answers two questions about links in a path: whether a folder below a base is reached through
 * one, and where a path really leads.
 */
#include "Platform/Files/LinkedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

namespace pelx::platform {

bool passesThroughLink(const std::string& base, const std::string& folder) {
    if (!folder.starts_with(base) || folder.size() <= base.size() || folder[base.size()] != '/') return false;
    // With base "/a" and folder "/a/b/c" this examines "/a/b", then "/a/b/c"; the npos of the last
    // round makes substr take the whole text.
    for (size_t end = folder.find('/', base.size() + 1);; end = folder.find('/', end + 1)) {
        const std::string prefix = folder.substr(0, end);
        struct stat info {};
        if (::fstatat(AT_FDCWD, prefix.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISLNK(info.st_mode)) return true;
        if (end == std::string::npos) return false;
    }
}

std::optional<std::string> resolvedPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string result(real);
    std::free(real);
    return result;
}

} // namespace pelx::platform
