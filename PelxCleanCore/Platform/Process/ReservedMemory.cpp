#include "Platform/Process/ReservedMemory.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pelx {

namespace {

size_t pageSize() {
    static const size_t size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

size_t roundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

// Released ranges kept for the next reservation of the same size. Measuring thousands of small
// folders one after the other would otherwise map, fault in and unmap two ranges for each, with
// their page tables: on a virtual machine that was most of the time spent.
struct Spare {
    void* base;
    size_t reserved;
    size_t usable;
};
constexpr size_t spareCount = 8;
// Only ranges little used are kept, so the spares hold at most 32 MiB of memory.
constexpr size_t spareUsableBytes = size_t{4} << 20;

struct Spares {
    std::mutex lock;
    std::vector<Spare> ranges; ///< the newest last
};

// Never destroyed: a range may be released while the program exits.
Spares& spares() {
    static Spares* const kept = new Spares;
    return *kept;
}

std::optional<Spare> takeSpare(size_t reserved) {
    Spares& kept = spares();
    const std::lock_guard guard(kept.lock);
    const auto found =
        std::ranges::find(kept.ranges.rbegin(), kept.ranges.rend(), reserved, &Spare::reserved);
    if (found == kept.ranges.rend()) return std::nullopt;
    const Spare spare = *found;
    kept.ranges.erase(std::next(found).base());
    return spare;
}

// Keeps `spare` as the newest; returns the oldest when that makes one too many.
std::optional<Spare> keepSpare(const Spare& spare) {
    Spares& kept = spares();
    const std::lock_guard guard(kept.lock);
    kept.ranges.push_back(spare);
    if (kept.ranges.size() <= spareCount) return std::nullopt;
    const Spare oldest = kept.ranges.front();
    kept.ranges.erase(kept.ranges.begin());
    return oldest;
}

} // namespace

ReservedMemory::ReservedMemory(size_t bytes, size_t minimumBytes) {
    size_t want = roundUp(std::max<size_t>(bytes, 1), pageSize());
    if (const std::optional<Spare> spare = takeSpare(want)) {
        base_ = spare->base;
        reserved_ = spare->reserved;
        usable_ = spare->usable;
        return;
    }
    const size_t floor = roundUp(std::max<size_t>(minimumBytes, 1), pageSize());
    // Inaccessible, unbacked address space: it counts against no memory limit until used.
    while (true) {
        void* p = ::mmap(nullptr, want, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            base_ = p;
            reserved_ = want;
            return;
        }
        if (want <= floor) return;
        want = std::max(floor, roundUp(want / 2, pageSize()));
    }
}

ReservedMemory::~ReservedMemory() { release(); }

ReservedMemory::ReservedMemory(ReservedMemory&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)), reserved_(std::exchange(other.reserved_, 0)),
      usable_(std::exchange(other.usable_, 0)) {}

ReservedMemory& ReservedMemory::operator=(ReservedMemory&& other) noexcept {
    if (this != &other) {
        release();
        base_ = std::exchange(other.base_, nullptr);
        reserved_ = std::exchange(other.reserved_, 0);
        usable_ = std::exchange(other.usable_, 0);
    }
    return *this;
}

void ReservedMemory::release() {
    if (base_) {
        std::optional<Spare> dropped = Spare{base_, reserved_, usable_};
        if (usable_ <= spareUsableBytes) dropped = keepSpare(*dropped);
        if (dropped) ::munmap(dropped->base, dropped->reserved);
    }
    base_ = nullptr;
    reserved_ = usable_ = 0;
}

bool ReservedMemory::makeUsable(size_t bytes) {
    if (bytes <= usable_) return true;
    if (bytes > reserved_) return false;
    // Grow geometrically (at least 1 MiB) so a long run of appends makes few system calls.
    size_t target = std::max({bytes, usable_ * 2, size_t{1} << 20});
    target = std::min(roundUp(target, pageSize()), reserved_);
    auto* start = static_cast<char*>(base_) + usable_;
    if (::mprotect(start, target - usable_, PROT_READ | PROT_WRITE) != 0) {
        // Fall back to exactly what was asked for before giving up.
        target = roundUp(bytes, pageSize());
        if (::mprotect(start, target - usable_, PROT_READ | PROT_WRITE) != 0) return false;
    }
    usable_ = target;
    return true;
}

void ReservedMemory::touch(size_t offset, size_t bytes) const {
    if (bytes == 0) return;
    const size_t start = offset / pageSize() * pageSize();
    auto* first = static_cast<char*>(base_) + start;
    // Backing alone is not enough where the hypervisor maps a page at its first access from the
    // process, so each page is also read; an older kernel without the advice only gets the reads.
    (void)::madvise(first, offset + bytes - start, MADV_POPULATE_WRITE);
    for (size_t at = start; at < offset + bytes; at += pageSize())
        (void)*static_cast<volatile char*>(static_cast<char*>(base_) + at);
}

} // namespace pelx
