#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

#include <sys/stat.h>

struct io_uring;

namespace pelx {

/// Examines many entries of one folder at once: their statx requests go to the kernel together
/// through an io_uring (Linux 5.6 and later), so a disk that has not been read yet gets many
/// inode reads in flight from one thread instead of one at a time.
///
/// Where the ring cannot be had (no io_uring, `kernel.io_uring_disabled`, a seccomp filter
/// answering EPERM or ENOSYS, a kernel without its statx operation) every entry is examined with
/// one plain statx call instead; a request the ring refuses or fails is asked again the plain
/// way, so the answers never depend on which way was taken.
///
/// Threading: an object is used only by the thread that made it; `forThisThread` gives the
/// calling thread its own.
class StatusRing {
public:
    /// Sets up `ring` for `entries` requests at a time: 0, or a negated error number.
    using Setup = std::function<int(io_uring& ring, unsigned entries)>;

    /// The real setup: a plain ring, refused with -EOPNOTSUPP when the kernel has no statx
    /// operation for it.
    static int systemSetup(io_uring& ring, unsigned entries);

    explicit StatusRing(const Setup& setup = systemSetup);
    ~StatusRing();
    StatusRing(const StatusRing&) = delete;
    StatusRing& operator=(const StatusRing&) = delete;

    /// The calling thread's ring, set up on first use with `systemSetup`.
    [[nodiscard]] static StatusRing& forThisThread();

    /// True while requests go through the ring.
    [[nodiscard]] bool batches() const { return ring_ != nullptr; }

    /// statx(`dirFd`, names[i], `flags`, `mask`) for every i, into `out[i]` with `errors[i]` 0 or
    /// the error number. The three spans have the same length; `names` stay valid meanwhile.
    void examine(int dirFd, std::span<const char* const> names, unsigned flags, unsigned mask,
                 std::span<struct statx> out, std::span<int> errors);

    /// Requests in flight at once.
    static constexpr unsigned depth = 64;

private:
    /// Gives up the ring (after every request in flight has ended) for the rest of this object.
    void abandon(size_t inFlight);

    std::unique_ptr<io_uring> ring_;
};

} // namespace pelx
