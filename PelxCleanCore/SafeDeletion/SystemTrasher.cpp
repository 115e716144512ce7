#include "SafeDeletion/SystemTrasher.h"

namespace pelx {

SystemTrasher::SystemTrasher(std::string homeTrash, std::vector<std::string> volumeTops)
    : trash_(std::move(homeTrash), std::move(volumeTops)) {}

SystemTrasher SystemTrasher::forHome(const std::string& home, const std::vector<VolumeInfo>& volumes) {
    std::vector<std::string> tops;
    for (const VolumeInfo& volume : volumes)
        if (!volume.isStartup) tops.push_back(volume.path);
    return SystemTrasher(TrashFolder::homeTrashPath(home), std::move(tops));
}

Trash::Move SystemTrasher::trash(const std::string& path, const FileIdentity& expected) {
    return trash_.moveToTrash(path, expected);
}

std::optional<TrashError> SystemTrasher::remove(const std::string& path, const FileIdentity& expected) {
    return trash_.removePermanently(path, expected);
}

bool SystemTrasher::holdsInTrash(const std::string& path) const {
    return trash_.folderHolding(path).has_value();
}

} // namespace pelx
