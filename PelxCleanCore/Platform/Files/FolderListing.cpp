/*
 * Lists a folder through one shared reader that takes over a descriptor, wraps it in a directory
 * stream and reports failure through errno. Both entry points first obtain a descriptor the reader
 * may close; only the path variant sorts.
 */
#include "Platform/Files/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace pelx::FolderListing {
namespace {

// Lists the folder open as `descriptor` and closes it; nothing with `errno` set on failure.
std::optional<std::vector<std::string>> namesOfOwned(int descriptor) {
    DIR* stream = ::fdopendir(descriptor);
    if (!stream) {
        const int error = errno;
        ::close(descriptor);
        // close may change errno, so the fdopendir error is put back for the caller.
        errno = error;
        return std::nullopt;
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only an errno cleared before each call
    // tells them apart.
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(stream);
    if (error != 0) {
        errno = error;
        return std::nullopt;
    }
    return names;
}

} // namespace

std::optional<std::vector<std::string>> names(const std::string& path, int* error) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    std::optional<std::vector<std::string>> listed = descriptor < 0 ? std::nullopt : namesOfOwned(descriptor);
    if (!listed) {
        if (error) *error = errno;
        return std::nullopt;
    }
    std::ranges::sort(*listed);
    return listed;
}

std::optional<std::vector<std::string>> namesAt(int folder) {
    // closedir also closes the descriptor under the stream, so the reader gets a duplicate.
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return std::nullopt;
    return namesOfOwned(copy);
}

} // namespace pelx::FolderListing
