#include "StorageAccounting/Measurement.h"

namespace pelx {

RecoverableEstimate Measurement::recoverable() const {
    const bool privateKnown = privateSize >= 0 && privateSize <= allocated;
    return RecoverableEstimate(privateKnown ? privateSize : allocated, allocated);
}

} // namespace pelx
