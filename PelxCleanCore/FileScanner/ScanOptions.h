#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace pelx {

/// What one scan enters and measures. A plain value; copy freely.
struct ScanOptions {
    /// Do not enter folders on another mount, unless their device is allowed below.
    bool stayOnDevice = true;
    /// Devices, as `(major << 20) | minor`, that count as the root's own.
    std::set<int32_t> allowedDevices;
    /// Absolute byte paths of folders that are listed but never entered.
    std::set<std::string> excludedPaths;
    /// Ask the file system for private sizes, clone identifiers and extended flags.
    bool measureSharing = true;
    /// Number of scanning threads; 0 or less means automatic (1 to 3).
    int workers = 0;

    /// The options for a scan of "/": the defaults with the kernel's pseudo file systems
    /// ("/proc", "/sys", "/dev", "/run") listed but never entered. Linux has no data volume
    /// joined to the root, so `allowedDevices` stays empty and every other mount is a boundary.
    [[nodiscard]] static ScanOptions startupVolume();

    friend bool operator==(const ScanOptions&, const ScanOptions&) = default;
};

} // namespace pelx
