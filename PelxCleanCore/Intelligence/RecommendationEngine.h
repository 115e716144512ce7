#pragma once

#include <cstdint>
#include <vector>

#include "Intelligence/Findings.h"
#include "Intelligence/Recommendation.h"

/// Turns findings into a short list of suggestions. Pure: reads no file, keeps no state,
/// removes nothing; callable from any thread. Linear in the sizes of the lists it reads.
namespace pelx::RecommendationEngine {

/// The free fraction under which a volume counts as running low.
inline constexpr double lowSpaceFraction = 0.1;
/// One decimal gigabyte.
inline constexpr int64_t gb = 1'000'000'000;

/// The recommendations of nine rules (low space per volume, growth per sampled volume,
/// duplicates, build data, old archives, caches, old installers, incomplete downloads, Trash),
/// sorted by `measuredSize`, largest first; equal sizes keep rule order. Never fails.
[[nodiscard]] std::vector<Recommendation> evaluate(const Findings& findings);

} // namespace pelx::RecommendationEngine
