/*
 * Makes a folder by trying mkdir on the full path first and climbing to the parent only on ENOENT,
 * so a tree that already exists costs one failed call.
 */
#include "Platform/Files/DirectoryCreation.h"

#include <cerrno>
#include <sys/stat.h>

#include "Platform/Files/PathComponents.h"

namespace pelx {

int createDirectories(const std::string& path, mode_t mode) {
    if (path.empty()) return ENOENT;
    if (::mkdir(path.c_str(), mode) == 0) return 0;
    int error = errno;
    if (error == ENOENT) {
        const std::string parent = parentPath(path);
        if (parent == path || parent.empty()) return error;
        if (const int parentError = createDirectories(parent, mode)) return parentError;
        if (::mkdir(path.c_str(), mode) == 0) return 0;
        error = errno;
    }
    // Also covers a folder that another process made between the two mkdir calls.
    if (error == EEXIST) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return 0;
        return ENOTDIR;
    }
    return error;
}

} // namespace pelx
