#pragma once

#include <cstdint>
#include <string>

#include "Base/Date.h"

namespace pelx {

/// One capacity sample of one volume, as a row of the history's volume table. A plain value.
struct VolumeSample {
    Date date;             ///< when the sample was taken
    std::string volumeID;  ///< the volume's UUID text, else its mount path
    std::string name;      ///< the volume's name when sampled
    int64_t total = 0;     ///< capacity in bytes
    int64_t available = 0; ///< free bytes

    /// `total` minus `available`, or 0 when that is negative.
    [[nodiscard]] int64_t used() const { return total > available ? total - available : 0; }
    /// The identity in lists: the date as seconds since 1970-01-01 00:00:00 UTC.
    [[nodiscard]] double id() const;

    friend bool operator==(const VolumeSample&, const VolumeSample&) = default;
};

} // namespace pelx
