/*
 * Opens a folder without following a final link, reads its entry names through a directory stream
 * and returns them sorted, or reports the error number of the step that failed.
 */
#include "Platform/DirectoryListing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace pelx::platform {

std::optional<std::vector<std::string>> directoryNames(const std::string& path, int* error) {
    const auto fail = [error](int code) -> std::optional<std::vector<std::string>> {
        if (error) *error = code;
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(errno);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        // Saved first because close may overwrite errno.
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on error; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) return fail(readError);
    std::ranges::sort(names);
    return names;
}

} // namespace pelx::platform
