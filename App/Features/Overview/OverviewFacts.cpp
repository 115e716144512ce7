/*
 * Pure functions that turn volume, scan and category values into the fractions, notes, symbols and
 * texts that the cards show. They keep no state, so they can be called in any order; `shareText`
 * is meant for the percentages that `shares` returns.
 */
#include "Features/Overview/OverviewFacts.h"

#include <charconv>

namespace pelx::OverviewFacts {

namespace {

constexpr int64_t purgeableThreshold = 500'000'000;
constexpr double lowFreeFraction = 0.1;

/// One double with `decimals` digits after a point. Not printf: the toolkit sets the C library's
/// locale from the environment, which would print "1,5" under a French one.
std::string fixed(double value, int decimals) {
    char buffer[64];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buffer, end);
}

} // namespace

UsageBar usageBar(const VolumeInfo& volume) {
    if (volume.total < 1) return {1.0, Token::review};
    // With 50 of 1000 bytes available the bar is 0.95 full and in `review`; with exactly a tenth
    // free it is still `accent`, as the comparison is strict.
    const double free = static_cast<double>(volume.available) / static_cast<double>(volume.total);
    return {1.0 - free, free < lowFreeFraction ? Token::review : Token::accent};
}

std::optional<int64_t> purgeableNote(const VolumeInfo& volume) {
    const int64_t purgeable = volume.availableForImportantUsage - volume.available;
    if (purgeable > purgeableThreshold) return purgeable;
    return std::nullopt;
}

const char* volumeSymbol(const VolumeInfo& volume) {
    // The startup test comes first, so it wins over the network flag if both are set.
    if (volume.isStartup) return "internaldrive.fill";
    if (volume.isNetwork) return "network";
    return "externaldrive.fill";
}

int64_t scanRate(const ScanResult& result) {
    // Keeps the division below from a zero or negative duration. Otherwise 10 entries in 4 seconds
    // give 2.
    if (result.duration <= 0) return 0;
    return static_cast<int64_t>(static_cast<double>(result.files + result.directories) / result.duration);
}

std::vector<double> shares(const std::vector<CategoryTotal>& totals) {
    int64_t sum = 0;
    for (const CategoryTotal& total : totals) sum += total.allocated;
    // The floor of 1 avoids dividing by zero: when all totals are zero, each share is 0. Totals of
    // 300 and 100 give 75 and 25.
    const double whole = static_cast<double>(std::max<int64_t>(sum, 1));
    std::vector<double> result;
    result.reserve(totals.size());
    for (const CategoryTotal& total : totals)
        result.push_back(static_cast<double>(total.allocated) / whole * 100.0);
    return result;
}

// Each share is rounded by itself, so the texts need not add up to 100: three equal totals all
// read "33%".
std::string shareText(double percent) { return fixed(percent, 0) + "%"; }

AppSection destinationSection(Recommendation::Destination destination) {
    return AppSections::fromRawValue(rawValue(destination)).value_or(AppSection::overview);
}

IssueCounts issueCounts(const ScanResult& result) {
    IssueCounts counts;
    counts.all = static_cast<int64_t>(result.issues.size());
    for (const ScanIssue& issue : result.issues)
        if (issue.kind == ScanIssue::Kind::permissionDenied) ++counts.permissionDenied;
    return counts;
}

} // namespace pelx::OverviewFacts
