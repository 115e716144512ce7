#pragma once

#include <cstdint>
#include <string>

#include "Base/Date.h"

namespace pelx {

/// One measurement of one watched folder, as a row of the history's folder table. A plain value.
struct FolderSample {
    Date date;             ///< when the folder was measured
    std::string path;      ///< the watched folder
    int64_t logical = 0;   ///< logical bytes
    int64_t allocated = 0; ///< allocated bytes
    int64_t files = 0;     ///< number of files

    /// The identity in lists: the path followed by the date's seconds since 1970 in the
    /// shortest decimal form that reads back to the same double, always with a decimal point
    /// ("/data1700000000.0", "/data1700000000.25").
    [[nodiscard]] std::string id() const;

    friend bool operator==(const FolderSample&, const FolderSample&) = default;
};

} // namespace pelx
