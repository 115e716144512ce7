/*
 * Sorts a flat list of cleanup items into titled sections by going through the whole list once per
 * category.
 */
#include "Features/Caches/CacheSections.h"

#include "ScreenParts/Candidates/CandidateText.h"

namespace pelx {

std::vector<CandidateSection> cacheSections(const std::vector<CleanupItem>& caches) {
    std::vector<CandidateSection> sections;
    // The order here is the order on screen. A category not named here gets no section, although
    // CachesScreen still hands its items to the header.
    for (const CleanupCategory category : {CleanupCategory::appCache, CleanupCategory::browserCache,
                                           CleanupCategory::logs, CleanupCategory::temporary}) {
        CandidateSection section;
        for (const CleanupItem& item : caches)
            if (item.category == category) section.items.push_back(item);
        if (section.items.empty()) continue;
        section.header =
            CandidateText::sectionHeader(title(category), CandidateText::allocatedTotal(section.items));
        sections.push_back(std::move(section));
    }
    return sections;
}

} // namespace pelx
