#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CleanupPlanner/CleanupItem.h"

namespace pelx {

/// The texts a candidate row and a candidate list derive from their items. Pure; any thread
/// (the look-ups go through the localisation table, which any thread may read).
namespace CandidateText {

/// The row's title: the name alone without an owner; the owner alone when it equals the name
/// exactly or the item is a sandboxed application's cache folder; else "owner — name". Never
/// looked up in the localisation table.
[[nodiscard]] std::string title(const CleanupItem& item);

/// One line of a row's explanation: a label and its value.
struct DetailLine {
    std::string label;
    std::string value;

    friend bool operator==(const DetailLine&, const DetailLine&) = default;
};

/// Why it is listed, what removing it does, how it comes back and how certain it is (when the
/// item says), the incomplete-measurement note, and the estimated recoverable space, in that order.
[[nodiscard]] std::vector<DetailLine> details(const CleanupItem& item);

/// Whether the row warns that an application to close first is running: only when the item
/// names such applications and one of them is in `running`.
[[nodiscard]] bool showsRunning(const CleanupItem& item, const std::set<std::string>& running);

/// "%@ files" with the count, or nothing for one file or none.
[[nodiscard]] std::string filesLine(const Measurement& measurement);

/// The header of a list section: "%@ · %@" with the group's title and its size.
[[nodiscard]] std::string sectionHeader(const std::string& title, int64_t allocated);

/// The sum of the allocated sizes of `items`.
[[nodiscard]] int64_t allocatedTotal(const std::vector<CleanupItem>& items);

} // namespace CandidateText

} // namespace pelx
