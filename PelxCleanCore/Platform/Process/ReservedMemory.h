#pragma once

#include <cstddef>

namespace pelx {

/// A range of address space reserved up front and made usable from its start as it is needed,
/// so a buffer can grow in place: nothing is ever copied and earlier addresses stay valid.
/// Reserved but unused space costs no memory. A released range with little made usable is kept
/// (a few, process-wide) for the next reservation of the same size, with what its owner wrote:
/// owners read only what they wrote. Not thread-safe; the owner serialises access (keeping and
/// reusing released ranges is safe from any thread).
class ReservedMemory {
public:
    /// Reserves up to `bytes` of address space. Where the system refuses that much, smaller
    /// ranges are tried down to `minimumBytes`; `reserved()` tells what was obtained (0 when
    /// even the minimum was refused).
    explicit ReservedMemory(size_t bytes, size_t minimumBytes = size_t{1} << 20);
    ~ReservedMemory();
    ReservedMemory(ReservedMemory&& other) noexcept;
    ReservedMemory& operator=(ReservedMemory&& other) noexcept;
    ReservedMemory(const ReservedMemory&) = delete;
    ReservedMemory& operator=(const ReservedMemory&) = delete;

    [[nodiscard]] void* base() const { return base_; }
    [[nodiscard]] size_t reserved() const { return reserved_; }
    [[nodiscard]] size_t usable() const { return usable_; }

    /// Makes at least the first `bytes` usable (their content unspecified). False when `bytes`
    /// exceeds the reservation or the system refuses the memory; nothing changes then.
    [[nodiscard]] bool makeUsable(size_t bytes);

    /// Backs the `bytes` from `offset` (within what is usable) with memory and reads one byte
    /// of each page, so that later writes there take no page fault; the contents stay as they
    /// are. Any thread, while nobody writes that range; best effort.
    void touch(size_t offset, size_t bytes) const;

private:
    void release();

    void* base_ = nullptr;
    size_t reserved_ = 0;
    size_t usable_ = 0;
};

} // namespace pelx
