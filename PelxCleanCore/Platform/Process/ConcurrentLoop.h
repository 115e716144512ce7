#pragma once

#include <cstddef>
#include <functional>

namespace pelx {

/// Runs `body(i)` for every i in [0, iterations) on a pool of one thread per online processor
/// (never more threads than iterations), each thread taking the next index from a shared
/// atomic counter. Returns when every iteration has ended. `body` must be safe to call from
/// several threads at once; iterations run in no fixed order. When `body` throws, no further
/// iteration starts and the first exception is rethrown here after every running one has ended.
/// Any thread may call this.
void concurrentPerform(size_t iterations, const std::function<void(size_t)>& body);

} // namespace pelx
