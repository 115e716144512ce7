#pragma once

#include <chrono>

namespace pelx {

/// A point in time, as every record outside the scan tree keeps it (the tree keeps whole
/// Unix seconds).
using Date = std::chrono::system_clock::time_point;

} // namespace pelx
