#pragma once

#include <array>
#include <string>

namespace pelx {

/// How careful the user must be before removing an item; ordered by value.
enum class Risk : int { low = 0, review = 1, high = 2 };

inline constexpr std::array<Risk, 3> allRisks{Risk::low, Risk::review, Risk::high};

/// "Low risk", "Review required" or "High risk", localised.
[[nodiscard]] std::string title(Risk risk);

} // namespace pelx
