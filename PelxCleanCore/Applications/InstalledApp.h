#pragma once

#include <optional>
#include <string>

#include "Applications/SignatureInfo.h"
#include "Base/Date.h"
#include "StorageAccounting/Measurement.h"

namespace pelx {

/// One application bundle found in an application folder, identified by its path. A plain
/// value: copy it and pass it between threads freely.
struct InstalledApp {
    std::string path;                       ///< folder + "/" + entry name; the identity
    std::string name;                       ///< display name
    std::string bundleID;                   ///< never empty for a listed application
    std::string version;                    ///< short version string; empty when the bundle has none
    std::string build;                      ///< bundle version (build number); empty when the bundle has none
    bool isSystem = false;                  ///< lies under "/System/" or "/Library/Apple/"
    std::optional<SignatureInfo> signature; ///< absent until measured
    std::optional<Measurement> measurement; ///< absent until measured, or when it cannot be
    std::optional<Date> lastUsed;           ///< absent until measured, or when nothing records it

    [[nodiscard]] const std::string& id() const { return path; }

    friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

} // namespace pelx
