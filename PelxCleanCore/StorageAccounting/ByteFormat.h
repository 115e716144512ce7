#pragma once

#include <cstdint>
#include <string>

#include "Base/Date.h"

/// Byte counts, counts, durations and dates as shown to a person, formatted with ICU in
/// `Localizer::locale()`. No state of its own; callable from any thread.
namespace pelx::ByteFormat {

/// A byte count in decimal units (1 kB = 1,000 bytes), the unit chosen after rounding so the
/// number stays below 1,000: bytes in words ("1 byte", "999 bytes"), kB with no decimals,
/// MB with at most one, GB, TB and PB with at most two, rounded half up ("999,999" bytes is
/// "1 MB", 1,234,567,890 is "1.23 GB"). Zero and anything negative give the zero spelled out
/// with the kB unit: "Zero kB" in English, "Zéro ko" in Canadian French.
[[nodiscard]] std::string string(int64_t bytes);

/// An integer with the locale's digit grouping ("1,234,567"; "1 234 567" in French).
[[nodiscard]] std::string count(int64_t value);

/// A duration in seconds with one decimal in the locale's digits ("12.3 s"; "12,3 s" in
/// French), rounded half up; anything shorter than a tenth of a second, or not a duration at
/// all, reads "< 0.1 s" ("< 0,1 s").
[[nodiscard]] std::string seconds(double duration);

/// The locale's abbreviated date without time of day ("Dec 16, 2026"; "16 déc. 2026"), in
/// the process's time zone (ICU's default zone, from TZ or /etc/localtime).
[[nodiscard]] std::string date(Date when);

/// The abbreviated date followed by the locale's short time ("Dec 16, 2026, 5:46 PM";
/// "16 déc. 2026, 17 h 46"), in the same time zone.
[[nodiscard]] std::string dateTime(Date when);

} // namespace pelx::ByteFormat
