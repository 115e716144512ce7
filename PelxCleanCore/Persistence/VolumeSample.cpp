/*
 * Derives a sample's identity from its date alone, whatever its volume.
 */
#include "Persistence/VolumeSample.h"

#include "Persistence/UnixTime.h"

namespace pelx {

double VolumeSample::id() const { return UnixTime::seconds(date); }

} // namespace pelx
