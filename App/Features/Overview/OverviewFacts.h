#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DesignSystem/Tokens.h"
#include "FileScanner/ScanResult.h"
#include "Intelligence/Recommendation.h"
#include "Model/AppSection.h"
#include "StorageAccounting/CategoryTotal.h"
#include "StorageAccounting/VolumeInfo.h"

namespace pelx {

/// The numbers and texts the overview derives from the model's values. Pure; any thread.
namespace OverviewFacts {

/// A volume's usage bar: the used fraction and its colour. A volume of less than one byte is
/// shown full in `review`; otherwise `review` when less than a tenth is free, else `accent`.
struct UsageBar {
    double fraction = 1;
    Token color = Token::review;
};
[[nodiscard]] UsageBar usageBar(const VolumeInfo& volume);

/// The purgeable amount (available for important usage beyond what is available) when it is
/// above 500,000,000 bytes, else nothing.
[[nodiscard]] std::optional<int64_t> purgeableNote(const VolumeInfo& volume);

/// The volume's symbol: the startup volume's, a network volume's, else an external drive's.
[[nodiscard]] const char* volumeSymbol(const VolumeInfo& volume);

/// Entries (files and folders) per second of a scan, truncated; 0 for a zero duration.
[[nodiscard]] int64_t scanRate(const ScanResult& result);

/// Each total's share of the summed allocated size (at least 1 byte), in percent.
[[nodiscard]] std::vector<double> shares(const std::vector<CategoryTotal>& totals);
/// A share written with no decimals, rounded, and a percent sign: "%.0f%%".
[[nodiscard]] std::string shareText(double percent);

/// The section a recommendation sends the user to: the one whose identifier is the
/// destination's, else the overview.
[[nodiscard]] AppSection destinationSection(Recommendation::Destination destination);

/// The issues of a scan and how many of them were for lack of permission.
struct IssueCounts {
    int64_t all = 0;
    int64_t permissionDenied = 0;
};
[[nodiscard]] IssueCounts issueCounts(const ScanResult& result);

} // namespace OverviewFacts

} // namespace pelx
