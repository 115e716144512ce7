/*
 * Turns a cleanup item's fields into the strings shown in rows and section headers, keeping no
 * state between calls. Optional fields that are absent produce no line, so the number of detail
 * lines varies from item to item.
 */
#include "ScreenParts/Candidates/CandidateText.h"

#include <algorithm>

#include "CleanupPlanner/SandboxCache.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PluralText.h"

namespace pelx::CandidateText {

std::string title(const CleanupItem& item) {
    const std::string name = item.name();
    // With name "Logs", no owner gives "Logs", owner "Logs" gives "Logs" once, and owner "Mail"
    // gives "Mail — Logs".
    if (!item.owner) return name;
    if (*item.owner == name) return name;
    // A sandbox's cache folder is "cache" or ".cache" in every sandbox: its owner alone says whose.
    if (SandboxCache::applicationOf(item.path)) return *item.owner;
    return *item.owner + " \u2014 " + name;
}

std::vector<DetailLine> details(const CleanupItem& item) {
    std::vector<DetailLine> lines;
    lines.push_back({L("Why it is listed"), item.reason});
    lines.push_back({L("If you remove it"), item.consequence});
    if (item.regeneration) lines.push_back({L("Getting it back"), *item.regeneration});
    if (item.confidenceNote) lines.push_back({L("Certainty"), *item.confidenceNote});
    if (item.measurement.incomplete)
        lines.push_back(
            {L("Measurement"), L("Part of this item could not be read; its size is a lower bound.")});
    // The recoverable estimate, which is a different figure from the allocated size that the
    // section headers total.
    lines.push_back({L("Estimated recoverable"), item.measurement.recoverable().text()});
    return lines;
}

bool showsRunning(const CleanupItem& item, const std::set<std::string>& running) {
    // An item with an empty closeFirst gives false, whatever is running.
    return std::ranges::any_of(item.closeFirst, [&](const std::string& id) { return running.contains(id); });
}

std::string filesLine(const Measurement& measurement) {
    // 0 and 1 give an empty string; 2 is the first count that gets a line.
    if (measurement.files < 2) return {};
    return Ln("%@ files", measurement.files, ByteFormat::count(measurement.files));
}

std::string sectionHeader(const std::string& title, int64_t allocated) {
    return L("%@ · %@", title, ByteFormat::string(allocated));
}

int64_t allocatedTotal(const std::vector<CleanupItem>& items) {
    // The member pointer picks which size is summed, here the allocated one.
    return totalOf(items, &Measurement::allocated);
}

} // namespace pelx::CandidateText
