/*
 * Answers path questions for a batch of readings from maps that only grow, so `listing`, `script`
 * and `code` give a repeated path its first answer even if the disk has changed since. Those three
 * count before consulting their map, so repeats count too; `place` leaves any remembering to the
 * resolver.
 */
#include "Applications/LaunchLookups.h"

#include "Platform/Files/FolderListing.h"

namespace pelx {

LaunchLookups::LaunchLookups(const platform::PlaceResolver::Sources& places) : resolver_(places) {}

std::optional<platform::PlaceResolver::Place> LaunchLookups::place(const std::string& path) {
    ++looks_;
    return resolver_.resolve(path);
}

const std::optional<std::unordered_set<std::string>>& LaunchLookups::listing(const std::string& folder) {
    ++looks_;
    // A new slot starts as nullopt, so a folder that fails to resolve or list stays unknown and is
    // not tried again.
    auto [known, added] = listings_.try_emplace(folder);
    if (added) {
        const auto place = resolver_.resolve(folder);
        if (place && !place->isFolder) {
            known->second.emplace(); // nothing is there, or no folder: nothing runs from it
        } else if (place) {
            if (const auto names = FolderListing::names(place->path))
                known->second.emplace(names->begin(), names->end());
        }
    }
    return known->second;
}

const ScriptFile& LaunchLookups::script(const std::string& path) {
    ++looks_;
    auto [known, added] = scripts_.try_emplace(path);
    if (added) known->second = ScriptFile::read(path);
    return known->second;
}

const ScriptFile& LaunchLookups::code(const std::string& path) {
    ++looks_;
    auto [known, added] = codes_.try_emplace(path);
    if (added) known->second = ScriptFile::read(path);
    return known->second;
}

// Neither reads nor counts; the pointer stays good because entries are not erased.
const ScriptFile* LaunchLookups::scriptRead(const std::string& path) const {
    const auto known = scripts_.find(path);
    return known == scripts_.end() ? nullptr : &known->second;
}

} // namespace pelx
