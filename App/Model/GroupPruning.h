#pragma once

#include <vector>

namespace pelx {

/// Drops from every group the members whose path `gone` names, then the groups left with fewer
/// than two members; true when anything went. Serves the duplicate and similar-image groups
/// alike (`&DuplicateGroup::files`, `&SimilarGroup::images`); counters kept beside the groups
/// stay as the search found them. Any thread, on groups no one else touches.
template <typename Group, typename Member, typename Gone>
bool pruneGroups(std::vector<Group>& groups, std::vector<Member> Group::*members, const Gone& gone) {
    bool changed = false;
    for (Group& group : groups)
        changed =
            std::erase_if(group.*members, [&](const Member& member) { return gone(member.path); }) > 0 ||
            changed;
    return std::erase_if(groups, [members](const Group& group) { return (group.*members).size() < 2; }) > 0 ||
           changed;
}

} // namespace pelx
