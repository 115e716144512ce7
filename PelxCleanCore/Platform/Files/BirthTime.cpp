/*
 * Asks statx for an item's birth time and converts it to nanoseconds in one int64_t.
 */
#include "Platform/Files/BirthTime.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace pelx {

std::optional<int64_t> birthTimeAt(int folder, const char* name) {
    struct statx status {};
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BTIME, &status) != 0)
        return std::nullopt;
    return birthTimeOf(status);
}

std::optional<int64_t> birthTimeOf(const struct statx& status) {
    // statx can succeed without a birth time; only the returned mask tells that the field is
    // filled.
    if ((status.stx_mask & STATX_BTIME) == 0) return std::nullopt;
    return static_cast<int64_t>(status.stx_btime.tv_sec) * 1'000'000'000 + status.stx_btime.tv_nsec;
}

} // namespace pelx
