#pragma once

#include <cstdint>
#include <cstring>

#include <sys/stat.h>

namespace pelx {

/// The mount identifier of a statx result (valid when `stx_mask` has STATX_MNT_ID). The C
/// library's struct predates the field (it is padding there), so it is read at the offset
/// where the kernel writes it.
[[nodiscard]] inline uint64_t statxMountID(const struct statx& status) {
    constexpr size_t mountIDOffset = 0x90;
    static_assert(sizeof(struct statx) >= mountIDOffset + sizeof(uint64_t));
    uint64_t id = 0;
    std::memcpy(&id, reinterpret_cast<const unsigned char*>(&status) + mountIDOffset, sizeof id);
    return id;
}

} // namespace pelx
