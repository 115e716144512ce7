#include "Platform/Trash/TrashVolume.h"

#include <cstring>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace pelx {

std::optional<TrashVolume> TrashVolume::of(int folder) {
    struct stat status {};
    struct statfs system {};
    if (::fstat(folder, &status) != 0 || ::fstatfs(folder, &system) != 0) return std::nullopt;
    uint64_t id = 0;
    static_assert(sizeof system.f_fsid == sizeof id);
    std::memcpy(&id, &system.f_fsid, sizeof id);
    return TrashVolume{static_cast<uint64_t>(status.st_dev), id, static_cast<int64_t>(system.f_type)};
}

} // namespace pelx
