#pragma once

#include <optional>
#include <span>

#include "Persistence/VolumeSample.h"

/// The rate at which a volume fills. Pure; callable from any thread.
namespace pelx::Trend {

/// Bytes per day by which used space changes (positive while it grows), the slope of the
/// least-squares line of used bytes against days since the first sample. `samples` are one
/// volume's, oldest first, and are not sorted here. Nothing with fewer than 3 samples, when the
/// last is less than six hours after the first (so also for newest-first input), or when all
/// samples share one instant.
[[nodiscard]] std::optional<double> bytesPerDay(std::span<const VolumeSample> samples);

} // namespace pelx::Trend
