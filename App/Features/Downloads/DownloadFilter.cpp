/*
 * Filters download entries by age and turns them into sections by kind. Both functions take `now`
 * from the caller, so one moment can serve the cutoff and the candidates.
 */
#include "Features/Downloads/DownloadFilter.h"

#include <chrono>

#include "ScreenParts/Candidates/CandidateText.h"

namespace pelx::DownloadFilter {

std::vector<DownloadEntry> passing(const std::vector<DownloadEntry>& entries, int olderThan, Date now) {
    if (olderThan == 0) return entries;
    // A day counts as 86,400 seconds, so 30 days are 2,592,000. The factor is widened first, as an
    // int product would overflow from 24,856 days on.
    const Date cutoff = now - std::chrono::seconds(int64_t(olderThan) * 86'400);
    std::vector<DownloadEntry> kept;
    for (const DownloadEntry& entry : entries) {
        // The added date wins: a file modified two years ago but added yesterday does not pass 30
        // days.
        const std::optional<Date> date = entry.added ? entry.added : entry.measurement.modified;
        // Without any date the entry counts as added now, which is never before the cutoff.
        if (date && *date < cutoff) kept.push_back(entry);
    }
    return kept;
}

std::vector<CandidateSection> sections(const std::vector<DownloadEntry>& entries, Date now) {
    std::vector<CandidateSection> result;
    for (const DownloadEntry::Kind kind : allDownloadKinds) {
        CandidateSection section;
        for (const DownloadEntry& entry : entries)
            if (entry.kind == kind) section.items.push_back(entry.cleanupItem(now));
        if (section.items.empty()) continue;
        section.header =
            CandidateText::sectionHeader(title(kind), CandidateText::allocatedTotal(section.items));
        result.push_back(std::move(section));
    }
    return result;
}

} // namespace pelx::DownloadFilter
