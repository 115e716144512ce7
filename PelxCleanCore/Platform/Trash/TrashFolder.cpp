#include "Platform/Trash/TrashFolder.h"

#include <sys/stat.h>

#include "Platform/Files/PathComponents.h"
#include "Platform/Process/ProcessFolders.h"

namespace pelx {

namespace {

bool isDecimal(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::string TrashFolder::homeTrashPath(const std::string& home) {
    return platform::dataHomeOf(home) + "/Trash";
}

bool TrashFolder::isUsableDirectory(const std::string& path, uid_t uid) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == uid;
}

std::vector<TrashFolder> TrashFolder::existingVolumeFolders(const std::string& top, uid_t uid) {
    std::vector<TrashFolder> folders;
    const std::string shared = joinedPath(top, ".Trash");
    struct stat status {};
    if (::lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX)) {
        const std::string own = shared + "/" + std::to_string(uid);
        if (isUsableDirectory(own, uid)) folders.push_back({own, top});
    }
    const std::string own = joinedPath(top, ".Trash-" + std::to_string(uid));
    if (isUsableDirectory(own, uid)) folders.push_back({own, top});
    return folders;
}

TrashFolder TrashFolder::fromPath(const std::string& path) {
    const std::string name = lastPathComponent(path);
    if (name.starts_with(".Trash-") && isDecimal(name.substr(7))) return {path, parentPath(path)};
    const std::string parent = parentPath(path);
    if (isDecimal(name) && lastPathComponent(parent) == ".Trash") return {path, parentPath(parent)};
    return {path, {}};
}

std::string TrashFolder::pathValue(const std::string& originalPath) const {
    if (top.empty()) return originalPath;
    if (top == "/") return originalPath.size() > 1 ? originalPath.substr(1) : originalPath;
    if (originalPath.starts_with(top + "/")) return originalPath.substr(top.size() + 1);
    return originalPath;
}

std::optional<std::string> TrashFolder::originalPath(const std::string& value) const {
    if (value.starts_with("/")) return value;
    if (top.empty() || value.empty()) return std::nullopt;
    return joinedPath(top, value);
}

} // namespace pelx
