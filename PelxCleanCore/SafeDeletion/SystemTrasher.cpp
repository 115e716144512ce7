/*
 * Passes the deletion engine's calls on to one Trash object, which does the moving and removing.
 * What varies is how that object is set up: with a fixed list of volume tops, or through forHome
 * with a function that reads the mount table. The expected file identity is handed on unchanged
 * for the Trash to check.
 */
#include "SafeDeletion/SystemTrasher.h"

#include "StorageAccounting/Volumes.h"

namespace pelx {

SystemTrasher::SystemTrasher(std::string homeTrash, std::vector<std::string> volumeTops)
    : trash_(std::move(homeTrash), std::move(volumeTops)) {}

SystemTrasher::SystemTrasher(Trash trash) : trash_(std::move(trash)) {}

SystemTrasher SystemTrasher::forHome(const std::string& home, const std::optional<VolumeSources>& volumes) {
    std::string homeTrash = TrashFolder::homeTrashPath(home);
    if (!volumes) return SystemTrasher(std::move(homeTrash), {});
    // The sources are captured by copy because the Trash keeps this function and calls it after
    // forHome has returned.
    auto readTops = [sources = *volumes] {
        std::vector<std::string> tops = Volumes::mountPoints(sources);
        // The startup volume's trash is never listed: its items go to the home trash or nowhere.
        std::erase(tops, "/");
        return tops;
    };
    return SystemTrasher(
        Trash(std::move(homeTrash), std::move(readTops), ::getuid(),
              {volumes->procRoot, volumes->space, volumes->networkTimeout, volumes->devDiskRoot}));
}

Trash::Move SystemTrasher::trash(const std::string& path, const FileIdentity& expected,
                                 const Trash::BeforeMove& beforeMove) {
    return trash_.moveToTrash(path, expected, beforeMove);
}

std::optional<TrashError> SystemTrasher::remove(const std::string& path, const FileIdentity& expected) {
    return trash_.removePermanently(path, expected);
}

bool SystemTrasher::holdsInTrash(const std::string& path) const {
    return trash_.folderHolding(path).has_value();
}

} // namespace pelx
