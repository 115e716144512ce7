#pragma once

#include <cstddef>
#include <functional>

namespace pelx {

/// How `concurrentPerform` staffs its pool.
struct ConcurrentLoopOptions {
    /// The most threads to start; 0 means one per processor this process may run on.
    int workers = 0;
    /// Run once on each pool thread before it takes its first index: per-thread settings such as
    /// a lower I/O priority. Never run on the caller's thread, which does the work itself only
    /// when not a single thread could be started.
    std::function<void()> threadSetup;
};

/// Runs `body(i)` for every i in [0, iterations) on a pool of threads (never more than the
/// iterations), each taking the next index from a shared counter. Returns when every thread has
/// ended. `body` must be safe to call from several threads at once; iterations run in no fixed
/// order. When `body` (or `threadSetup`) throws, the throwing thread takes no further index and
/// no index is handed out after the exception has been caught; the first exception caught is
/// rethrown here once every thread has ended, the others are dropped. A pool that cannot start
/// all its threads runs on the ones it has. Any thread may call this; it holds no lock of the
/// caller's.
void concurrentPerform(size_t iterations, const std::function<void(size_t)>& body,
                       const ConcurrentLoopOptions& options = {});

/// The processors this process may run on (its affinity mask), at least 1.
[[nodiscard]] int availableProcessors();

} // namespace pelx
