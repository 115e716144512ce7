/*
 * Works out where trash directories lie, whether one may be used, and how an item's path is
 * recorded and read back. Volume folders are named from text alone, and `isUsable` then checks
 * them on the disk. An empty `top` marks a home trash, which steers both that check and the path
 * conversion.
 */
#include "Platform/Trash/TrashFolder.h"

#include <sys/stat.h>

#include "Platform/Files/PathComponents.h"
#include "Platform/Process/ProcessFolders.h"

namespace pelx {

namespace {

bool isDecimal(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::string TrashFolder::homeTrashPath(const std::string& home) {
    return platform::dataHomeOf(home) + "/Trash";
}

std::vector<std::string> TrashFolder::homeTrashPaths(const std::string& home) {
    return homeTrashPaths(home, platform::dataHomeOf(home));
}

std::vector<std::string> TrashFolder::homeTrashPaths(const std::string& home, const std::string& dataHome) {
    std::vector<std::string> paths{dataHome + "/Trash"};
    std::string byDefault = joinedPath(standardizedPath(home), ".local/share/Trash");
    if (byDefault != paths.front()) paths.push_back(std::move(byDefault));
    return paths;
}

bool TrashFolder::isUsableDirectory(const std::string& path, uid_t uid) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == uid;
}

std::vector<TrashFolder> TrashFolder::volumeFolders(const std::string& top, uid_t uid) {
    const std::string user = std::to_string(uid);
    return {{joinedPath(top, ".Trash/" + user), top}, {joinedPath(top, ".Trash-" + user), top}};
}

std::vector<TrashFolder> TrashFolder::existingVolumeFolders(const std::string& top, uid_t uid) {
    std::vector<TrashFolder> folders = volumeFolders(top, uid);
    std::erase_if(folders, [uid](const TrashFolder& folder) { return !folder.isUsable(uid); });
    return folders;
}

bool TrashFolder::isUsable(uid_t uid) const {
    const std::string parent = parentPath(path);
    // Users share ".Trash", so it needs the sticky bit, which keeps one user from renaming or
    // removing another's folder in it.
    if (!top.empty() && lastPathComponent(parent) == ".Trash") {
        struct stat shared {};
        if (::lstat(parent.c_str(), &shared) != 0 || !S_ISDIR(shared.st_mode) || !(shared.st_mode & S_ISVTX))
            return false;
    }
    return isUsableDirectory(path, uid);
}

bool TrashFolder::isVolumeTrashName(std::string_view parentName, std::string_view name) {
    // ".Trash-" is 7 characters long: ".Trash-1000" leaves "1000", while a bare ".Trash-" leaves
    // nothing, which `isDecimal` refuses.
    return (name.starts_with(".Trash-") && isDecimal(name.substr(7))) ||
           (parentName == ".Trash" && isDecimal(name));
}

TrashFolder TrashFolder::fromPath(const std::string& path) {
    const std::string name = lastPathComponent(path);
    const std::string parent = parentPath(path);
    if (!isVolumeTrashName(lastPathComponent(parent), name)) return {path, {}};
    // "/mnt/a/.Trash-1000" has its top one level up, "/mnt/a/.Trash/1000" two.
    return {path, name.starts_with(".Trash-") ? parent : parentPath(parent)};
}

std::string TrashFolder::pathValue(const std::string& originalPath) const {
    if (top.empty()) return originalPath;
    // The prefix test below would look for "//" here, so "/a/b" is cut to "a/b" directly. "/"
    // itself stays whole, as `originalPath` refuses an empty value.
    if (top == "/") return originalPath.size() > 1 ? originalPath.substr(1) : originalPath;
    // The added slash keeps "/mnt/ab" from counting as under "/mnt/a".
    if (originalPath.starts_with(top + "/")) return originalPath.substr(top.size() + 1);
    return originalPath;
}

std::optional<std::string> TrashFolder::originalPath(const std::string& value) const {
    // Absolute values are taken for volume trashes too, since `pathValue` writes one for an item
    // outside the top.
    if (value.starts_with("/")) return value;
    if (top.empty() || value.empty()) return std::nullopt;
    return joinedPath(top, value);
}

} // namespace pelx
