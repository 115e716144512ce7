/*
 * Groups the developer items by owner, orders the groups by size and appends sections for build
 * folders and reported-only locations. Those two stay at the end whatever their size, because they
 * are added after the sort.
 */
#include "Features/Developer/DeveloperSections.h"

#include <algorithm>

#include "ScreenParts/Candidates/CandidateText.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

std::vector<CandidateSection> developerSections(const std::vector<CleanupItem>& developer,
                                                const std::vector<CleanupItem>& buildArtifacts,
                                                const std::vector<CleanupCatalog::ManualHint>& hints) {
    struct Group {
        std::string owner;
        std::vector<CleanupItem> items;
        int64_t total = 0;
    };
    std::vector<Group> groups; // in order of first appearance
    for (const CleanupItem& item : developer) {
        // Items without an owner share one group under the empty string.
        const std::string owner = item.owner.value_or(std::string());
        auto group = std::ranges::find(groups, owner, &Group::owner);
        // Inserting can move the whole vector in memory, so the iterator is taken from insert()
        // again.
        if (group == groups.end()) group = groups.insert(groups.end(), Group{owner, {}, 0});
        group->items.push_back(item);
        group->total += item.measurement.allocated;
    }
    // Being stable, the sort keeps groups of equal size in order of first appearance: totals of 5,
    // 9 and 5 become 9, the first 5, the second 5.
    std::ranges::stable_sort(groups, std::greater<>(), &Group::total);

    std::vector<CandidateSection> sections;
    for (Group& group : groups)
        sections.push_back(
            {CandidateText::sectionHeader(group.owner, group.total), std::move(group.items), {}});
    if (!buildArtifacts.empty())
        sections.push_back({L("Build folders in the scanned location · %@",
                              ByteFormat::string(CandidateText::allocatedTotal(buildArtifacts))),
                            buildArtifacts,
                            {}});
    if (!hints.empty())
        sections.push_back({L("Reported only — clean with the tool that owns it"), {}, hints});
    return sections;
}

} // namespace pelx
