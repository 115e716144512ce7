/*
 * Reads a symbolic link's text into a PATH_MAX buffer and refuses a result that fills it, since
 * readlink truncates silently.
 */
#include "Platform/Files/LinkTarget.h"

#include <climits>
#include <unistd.h>

namespace pelx {

std::optional<std::string> linkTarget(const std::string& path) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(length));
    return target;
}

} // namespace pelx
