/*
 * Opens the folder as a descriptor, so that the open flags apply, then reads it through a
 * directory stream until that ends.
 */
#include "Platform/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelx::FolderListing {

std::optional<std::vector<std::string>> names(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    DIR* folder = ::fdopendir(fd);
    // The stream owns `fd` only once this succeeds; afterwards `closedir` closes both.
    if (!folder) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::string> result;
    bool failed = false;
    for (;;) {
        // `readdir` returns null both at the end and on failure; only a freshly cleared errno
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry) {
            failed = errno != 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        result.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    if (failed) return std::nullopt;
    return result;
}

} // namespace pelx::FolderListing
