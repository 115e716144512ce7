#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelx {

/// One mounted volume as the volume list shows it.
struct VolumeInfo {
    std::string path;                ///< the mount point ("/" for the startup volume)
    std::string name;                ///< the file system's label, else the mount point's last component
    std::optional<std::string> uuid; ///< the file system's UUID; absent when it has none
    std::string format;              ///< file-system type ("ext4", "btrfs", "nfs4", "fuse.sshfs")
    int64_t total = 1;               ///< capacity in bytes, at least 1
    int64_t available = 0;           ///< bytes available to the user
    int64_t availableForImportantUsage = 0; ///< never below `available`; equal to it on Linux
    bool isInternal = false;                ///< on a physical disk that is not removable
    bool isRemovable = false;               ///< on a removable or USB disk
    bool isReadOnly = false;                ///< mounted read-only
    bool isStartup = false;                 ///< mounted at "/"
    bool isNetwork = false;                 ///< a network file system

    /// `uuid` when present, else `path`: what volume samples are keyed by.
    [[nodiscard]] std::string id() const { return uuid ? *uuid : path; }
    /// `total` minus `available`, never negative.
    [[nodiscard]] int64_t used() const { return total > available ? total - available : 0; }
    /// Excess of `availableForImportantUsage` over `available`, never negative.
    [[nodiscard]] int64_t purgeable() const {
        return availableForImportantUsage > available ? availableForImportantUsage - available : 0;
    }
    /// `available / total`, or 0 when `total` is not positive.
    [[nodiscard]] double freeFraction() const {
        return total > 0 ? static_cast<double>(available) / static_cast<double>(total) : 0.0;
    }
    /// The folder to scan for this volume.
    [[nodiscard]] const std::string& scanRoot() const { return path; }

    friend bool operator==(const VolumeInfo&, const VolumeInfo&) = default;
};

} // namespace pelx
