#include "Platform/Process/ReservedMemory.h"

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace pelx {

namespace {

size_t pageSize() {
    static const size_t size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

size_t roundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

} // namespace

ReservedMemory::ReservedMemory(size_t bytes, size_t minimumBytes) {
    size_t want = roundUp(std::max<size_t>(bytes, 1), pageSize());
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
    if (base_) ::munmap(base_, reserved_);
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

} // namespace pelx
