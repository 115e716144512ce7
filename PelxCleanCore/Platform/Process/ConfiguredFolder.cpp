/*
 * Pairs a configured folder's tidied text with the place its links lead to, and compares such
 * pairs. The relation tests all go through one helper that tries text against text, then place
 * against place, so a link cannot hide that two folders are the same. The stricter checks build on
 * these and also demand a known place.
 */
#include "Platform/Process/ConfiguredFolder.h"

#include <algorithm>
#include <memory>
#include <unistd.h>

#include "Platform/Files/PathComponents.h"

namespace pelx::platform {

namespace {

/// Whether `test` holds for the written paths, or for the places when both are known.
template <typename Test>
bool eitherWay(const ConfiguredFolder& a, const ConfiguredFolder& b, Test test) {
    // With a link /data/h leading to /home/u, the texts differ but the places match, so the two
    // count as the same folder.
    return test(a.written, b.written) || (a.place && b.place && test(a.place->path, b.place->path));
}

} // namespace

ConfiguredFolder ConfiguredFolder::of(const std::string& path, const PlaceOf& placeOf) {
    std::string written = standardizedPath(path);
    if (!placeOf) return {written, PlaceResolver::Place{written, true, true, ::geteuid()}};
    return {std::move(written), placeOf(path)};
}

ConfiguredFolder::PlaceOf ConfiguredFolder::machinePlaces(const PlaceResolver::Sources& sources) {
    // The resolver is held by shared pointer because std::function copies its callable; the copies
    // then keep using one resolver.
    return [resolver = std::make_shared<PlaceResolver>(sources)](const std::string& path) {
        return resolver->resolve(path);
    };
}

bool ConfiguredFolder::holds(const ConfiguredFolder& other) const {
    return eitherWay(*this, other, [](const std::string& folder, const std::string& path) {
        return isAtOrUnder(path, folder, RootFolder::holdsEveryPath);
    });
}

bool ConfiguredFolder::isSame(const ConfiguredFolder& other) const {
    return eitherWay(*this, other, [](const std::string& a, const std::string& b) { return a == b; });
}

bool ConfiguredFolder::isInside(const ConfiguredFolder& other) const {
    return eitherWay(*this, other, [](const std::string& path, const std::string& folder) {
        return isStrictlyUnder(path, folder, RootFolder::holdsEveryPath);
    });
}

bool ConfiguredFolder::keepsClearOf(const ConfiguredFolder& home, const std::vector<ConfiguredFolder>& kept,
                                    const std::vector<ConfiguredFolder>& interiors) const {
    // Lying inside a kept folder is allowed, since only holding one is refused; lying inside is
    // tested against interiors alone.
    return place && !holds(home) &&
           std::ranges::none_of(kept, [&](const ConfiguredFolder& other) { return holds(other); }) &&
           std::ranges::none_of(interiors, [&](const ConfiguredFolder& other) { return isInside(other); });
}

bool ConfiguredFolder::isOwnFolder() const {
    // Something that exists but is not a folder fails, whoever owns it.
    return place && (place->isFolder || !place->exists) && place->owner == ::geteuid();
}

} // namespace pelx::platform
