#pragma once

#include <chrono>
#include <string>

#include "Platform/Volumes/FileSystemSpace.h"

namespace pelx {

/// Where volume information is read from. The defaults are the running system's; tests point
/// the roots at fixture folders and replace the capacity query.
struct VolumeSources {
    std::string procRoot = "/proc";        ///< mounts from `<procRoot>/self/mountinfo`
    std::string sysRoot = "/sys";          ///< removable and internal from `<sysRoot>/class/block`
    std::string devDiskRoot = "/dev/disk"; ///< UUIDs and labels from `by-uuid` and `by-label`
    FileSystemSpace::Query space = FileSystemSpace::of;
    /// How long a file system that may hang (`MountTable::mayHang`) may take to report its
    /// capacity before it is left out.
    std::chrono::milliseconds networkTimeout = FileSystemSpace::networkTimeout;
};

} // namespace pelx
