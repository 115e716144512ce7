#include "Applications/OpenWords.h"

#include <fnmatch.h>

#include <algorithm>

#include "Applications/WordExpansion.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {

OpenWords::OpenWords(LaunchLookups& lookups, EntryLaunches::Launch& launch, const std::string& home)
    : lookups_(lookups), launch_(launch), home_(home) {}

bool OpenWords::mayLeadAnywhere(std::string_view start) {
    if (!start.starts_with('/') || start.find_first_not_of('/') == std::string_view::npos) return true;
    if (homes_.empty() && !home_.empty()) {
        homes_.push_back(standardizedPath(home_) + "/");
        if (const auto place = lookups_.place(home_)) homes_.push_back(standardizedPath(place->path) + "/");
    }
    return std::ranges::any_of(homes_, [&](const std::string& home) { return home.starts_with(start); });
}

namespace {

// Where the first character the shell's pattern matching reads stands in `text`; its size when
// none. One pass (a search for any of a set looks the set up for each character).
size_t patternStart(std::string_view text) {
    return size_t(std::ranges::find_if(text, [](char c) { return c == '*' || c == '?' || c == '['; }) -
                  text.begin());
}

} // namespace

bool OpenWords::isPattern(std::string_view text) { return patternStart(text) != text.size(); }

std::vector<std::string> OpenWords::matches(const std::string& pattern) {
    std::vector<std::string> matched{std::string()}; // "" is the root
    for (const std::string& part : pathComponents(pattern)) {
        std::vector<std::string> next;
        for (const std::string& folder : matched) {
            if (!isPattern(part)) {
                next.push_back(folder + "/" + part);
                continue;
            }
            const std::string openFrom = folder + "/" + part + WordExpansion::anything;
            // "**": where the code or the shell globs it recursively, any folders deep; the folders
            // under this one are not walked, so it leads anywhere under it.
            if (part == "**") open(folder + "/" + WordExpansion::anything, {}, false);
            const auto& names = lookups_.listing(folder.empty() ? "/" : folder);
            if (!names) {
                open(openFrom, {}, false);
                continue;
            }
            std::vector<std::string> found;
            for (const std::string& name : *names)
                if (::fnmatch(part.c_str(), name.c_str(), FNM_PERIOD) == 0) found.push_back(name);
            std::ranges::sort(found);
            for (const std::string& name : found) {
                if (next.size() == WordExpansion::maximumReadings) {
                    open(openFrom, {}, false);
                    break;
                }
                next.push_back(folder + "/" + name);
            }
        }
        matched = std::move(next);
    }
    if (matched.size() == 1 && matched.front().empty()) matched.clear();
    return matched;
}

void OpenWords::open(std::string_view text, const std::vector<std::string>& from, bool program,
                     bool printed) {
    std::string_view start = WordExpansion::fixedStart(text);
    start = start.substr(0, patternStart(start));
    if (start.empty()) {
        if (program || (!printed && text.find('/') != std::string_view::npos))
            launch_.markUnknown(EntryLaunches::Launch::Unread::anywhere);
        return;
    }
    std::vector<std::string> starts;
    if (start.starts_with('/'))
        starts.emplace_back(start);
    else
        for (const std::string& folder : from) starts.push_back(folder + "/" + std::string(start));
    for (std::string written : starts) {
        // Read from a folder that may be anything past its start: anything under that start.
        const size_t open = written.find(WordExpansion::anything);
        if (open != std::string::npos) {
            written.resize(open);
            written.resize(patternStart(written));
            if (!written.starts_with('/')) {
                launch_.markUnknown(EntryLaunches::Launch::Unread::anywhere);
                continue;
            }
        }
        // Its folder tidied and followed; what follows its last "/" stays as written.
        const size_t slash = written.rfind('/');
        const std::string folder = standardizedPath(slash == 0 ? "/" : written.substr(0, slash));
        const std::string last = written.substr(slash + 1);
        const auto joined = [&](const std::string& at) {
            return (at == "/" ? std::string() : at) + "/" + last;
        };
        const auto place = lookups_.place(folder);
        // Such a start that is the root or a start of the home's path may lead anywhere there.
        if (open != std::string::npos &&
            (mayLeadAnywhere(joined(folder)) || (place && mayLeadAnywhere(joined(place->path))))) {
            launch_.markUnknown(EntryLaunches::Launch::Unread::anywhere);
            continue;
        }
        const auto note = [&](const std::string& at) {
            std::string path = joined(at);
            if (noted_.insert(path).second) launch_.openStarts.push_back(std::move(path));
        };
        note(folder);
        if (place && place->path != folder) note(place->path);
    }
}

} // namespace pelx
