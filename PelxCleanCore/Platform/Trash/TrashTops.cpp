/*
 * Finds the mount point that holds a path on a given device, working from one cached reading of
 * the mount points. The list of tops, the resolver and the device cache are replaced together, so
 * they describe the same reading. Public methods take the lock and make sure a reading exists; the
 * private helpers take no lock and rely on their caller for it.
 */
#include "Platform/Trash/TrashTops.h"

#include <algorithm>
#include <sys/stat.h>

#include "Platform/Files/PathComponents.h"

namespace pelx {

// `uuids_` is built from the member `sources_`, since the parameter is already moved from;
// `sources_` must stay declared before it.
TrashTops::TrashTops(Read read, platform::PlaceResolver::Sources places)
    : read_(std::move(read)), sources_(std::move(places)), uuids_(sources_.devDiskRoot + "/by-uuid") {}

std::optional<std::string> TrashTops::holding(const std::string& path, uint64_t device) {
    const std::lock_guard hold(lock_);
    const bool readBefore = tops_.has_value();
    if (!readBefore) readNow();
    if (std::optional<std::string> top = findHolding(path, device)) return top;
    // A reading made by this very call is fresh, so its miss is final.
    if (!readBefore) return std::nullopt;
    readNow();
    return findHolding(path, device);
}

std::vector<std::string> TrashTops::known() {
    const std::lock_guard hold(lock_);
    if (!tops_) readNow();
    return *tops_;
}

bool TrashTops::answers(const std::string& top) {
    const std::lock_guard hold(lock_);
    if (!tops_) readNow();
    const std::optional<platform::PlaceResolver::Place> place = places_->resolve(top);
    return place && place->exists;
}

std::optional<TrashVolume> TrashTops::volumeOf(int folder) {
    const std::lock_guard hold(lock_);
    if (!tops_) readNow();
    return TrashVolume::of(folder, *places_, uuids_);
}

void TrashTops::readNow() {
    tops_ = read_ ? read_() : std::vector<std::string>();
    // A new reading may name a mount the last one's resolver never saw.
    places_.emplace(sources_);
    // Failed lookups are cached too; clearing lets them be tried again.
    devices_.clear();
}

std::optional<std::string> TrashTops::findHolding(const std::string& path, uint64_t device) {
    std::vector<const std::string*> above;
    for (const std::string& top : *tops_)
        if (isStrictlyUnder(path, top, RootFolder::holdsEveryPath)) above.push_back(&top);
    // Longest first is innermost first: for `/mnt/disk/a`, `/mnt/disk` comes before `/mnt`, then
    // `/`.
    std::ranges::stable_sort(
        above, [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
    for (const std::string* top : above)
        if (deviceOf(*top) == device) return *top;
    return std::nullopt;
}

std::optional<uint64_t> TrashTops::deviceOf(const std::string& top) {
    // The empty value goes in first, so a failure below stays recorded as nothing, which equals no
    // device.
    const auto [known, added] = devices_.try_emplace(top);
    if (!added) return known->second;
    // The resolver asks a mount that may hang within its time-out; once it answered, so does a
    // status read of the place it found.
    const std::optional<platform::PlaceResolver::Place> place = places_->resolve(top);
    struct stat status {};
    if (place && place->exists && ::stat(place->path.c_str(), &status) == 0)
        known->second = static_cast<uint64_t>(status.st_dev);
    return known->second;
}

} // namespace pelx
