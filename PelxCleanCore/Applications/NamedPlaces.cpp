#include "Applications/NamedPlaces.h"

#include <span>
#include <sys/stat.h>

#include "Platform/Files/LinkTarget.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {
namespace {

// The kernel's own limit on links followed in one path.
constexpr int linkLimit = 40;

} // namespace

NamedPlaces::NamedPlaces(LaunchLookups& lookups, EntryLaunches::Launch& launch)
    : lookups_(lookups), launch_(launch) {}

void NamedPlaces::add(const std::string& path) {
    if (named_.insert(path).second) launch_.paths.push_back(path);
}

void NamedPlaces::addFolder(const std::string& folder) {
    if (foldersNamed_.insert(folder).second) launch_.folders.push_back(folder);
}

void NamedPlaces::linksOn(const std::string& path, std::vector<std::string>& links, int& budget) {
    const std::vector<std::string> parts = pathComponents(path);
    // Where the parts so far lead, without links ("" is the root): from the deepest real folder
    // the resolver walked through, so a deep path costs its new parts only.
    auto [walked, known] = lookups_.resolver().walkedBefore(parts);
    for (const std::string& part : std::span(parts).subspan(known)) {
        if (part == ".") continue;
        if (part == "..") {
            walked = walked.empty() ? walked : parentPath(walked);
            if (walked == "/") walked.clear();
            continue;
        }
        const std::string next = walked + "/" + part;
        const std::optional<platform::PlaceResolver::Place> place = lookups_.place(next);
        if (!place) return;
        if (place->path != next) {
            links.push_back(next);
            links.push_back(place->path);
            // The resolver answered for the link's mount: reading it cannot wait.
            if (--budget < 0) return;
            if (const auto target = linkTarget(next))
                linksOn(target->starts_with('/') ? *target : walked + "/" + *target, links, budget);
        }
        if (!place->exists) return;
        walked = place->path == "/" ? std::string() : place->path;
    }
}

std::optional<NamedPlaces::Match> NamedPlaces::candidate(const std::string& path, bool always) {
    const std::string tidied = standardizedPath(path);
    if (const auto known = candidates_.find(tidied);
        known != candidates_.end() && (known->second.noted || !always)) {
        unresolved_ = unresolved_ || known->second.unresolved;
        return known->second.match;
    }
    std::optional<Match> match;
    const std::optional<platform::PlaceResolver::Place> place = lookups_.place(tidied);
    if (!place) unresolved_ = true;
    // A missing place counts when written from the root, or when a link stands there.
    const bool noted = always || (place && (place->exists || place->path != tidied));
    if (noted) {
        add(tidied);
        std::vector<std::string> links;
        int budget = linkLimit;
        // A place where its text says has no link on the way.
        if (place && place->path != tidied) linksOn(tidied, links, budget);
        for (const std::string& link : links) add(link);
        if (place) add(place->path);
        struct stat status {};
        // The place answered: a look at what it is cannot wait.
        if (place && place->exists && !place->isFolder && ::lstat(place->path.c_str(), &status) == 0 &&
            S_ISREG(status.st_mode)) {
            match = Match{tidied, place->path, (status.st_mode & 0111) != 0};
            launch_.files.push_back(EntryLaunches::File{tidied, place->path, std::move(links)});
        }
    }
    candidates_.insert_or_assign(tidied, Candidate{match, !place, noted});
    return match;
}

} // namespace pelx
