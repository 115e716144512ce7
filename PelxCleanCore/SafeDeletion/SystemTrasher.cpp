#include "SafeDeletion/SystemTrasher.h"

#include "StorageAccounting/Volumes.h"

namespace pelx {

SystemTrasher::SystemTrasher(std::string homeTrash, std::vector<std::string> volumeTops,
                             Trash::VolumeCheck answers)
    : trash_(std::move(homeTrash), std::move(volumeTops), ::getuid(), std::move(answers)) {}

SystemTrasher SystemTrasher::forHome(const std::string& home, const std::vector<VolumeInfo>& volumes,
                                     const VolumeSources& sources) {
    std::vector<std::string> tops;
    std::vector<VolumeInfo> others;
    for (const VolumeInfo& volume : volumes) {
        if (volume.isStartup) continue;
        tops.push_back(volume.path);
        others.push_back(volume);
    }
    auto answers = [others = std::move(others), sources](const std::string& top) -> bool {
        for (const VolumeInfo& volume : others)
            if (volume.path == top) return Volumes::answering({volume}, sources).front();
        return true;
    };
    return SystemTrasher(TrashFolder::homeTrashPath(home), std::move(tops), std::move(answers));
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
