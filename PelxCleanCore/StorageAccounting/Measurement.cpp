/*
 * Treats out-of-range or zero fields of a measurement as unknown when it derives what removal
 * would free and which file was measured.
 */
#include "StorageAccounting/Measurement.h"

namespace pelx {

RecoverableEstimate Measurement::recoverable() const {
    // The range check also covers the -1 marker: with 100 allocated, a private size of -1 or 120
    // gives the exact estimate 100 to 100.
    const bool privateKnown = privateSize >= 0 && privateSize <= allocated;
    return RecoverableEstimate(privateKnown ? privateSize : allocated, allocated);
}

std::optional<FileIdentity> Measurement::identity() const {
    if (device == 0 || fileID == 0) return std::nullopt;
    return FileIdentity{device, fileID};
}

} // namespace pelx
