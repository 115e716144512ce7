#pragma once

#include <cstdint>
#include <string>

namespace pelx {

/// The bytes a removal frees, as a range. `minimum` is never above `maximum`.
struct RecoverableEstimate {
    /// Lowers `minimum` to `maximum` when it is larger.
    RecoverableEstimate(int64_t minimum = 0, int64_t maximum = 0);

    static RecoverableEstimate zero() { return {}; }
    [[nodiscard]] bool isExact() const { return minimum == maximum; }
    /// One byte count when exact, else "%@ to %@" with both, localised.
    [[nodiscard]] std::string text() const;

    friend RecoverableEstimate operator+(const RecoverableEstimate& a, const RecoverableEstimate& b);
    friend bool operator==(const RecoverableEstimate&, const RecoverableEstimate&) = default;

    int64_t minimum = 0;
    int64_t maximum = 0;
};

} // namespace pelx
