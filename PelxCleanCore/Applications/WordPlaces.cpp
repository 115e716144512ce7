#include "Applications/WordPlaces.h"

#include <algorithm>

#include "Applications/CommandWords.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {
namespace {

// Folders `PATH=` assignments may add to the lookup of bare words.
constexpr size_t maximumAddedFolders = 64;

} // namespace

WordPlaces::WordPlaces(NamedPlaces& places, OpenWords& open, const EntryLaunches::Environment& environment)
    : places_(places), open_(open), environment_(environment), base_(environment.home) {}

void WordPlaces::open(std::string_view text, const std::string& current) {
    std::vector<std::string> from;
    // A bare program is looked for by name, where a bare word's program would be.
    if (program_ && WordExpansion::fixedStart(text).find('/') == std::string_view::npos) {
        for (const std::string& folder : environment_.searchPath)
            if (folder.starts_with('/')) from.push_back(folder);
        from.insert(from.end(), added_.begin(), added_.end());
        if (!home().empty()) from.push_back(joinedPath(home(), ".local/bin"));
    }
    for (const std::string& folder : folders(current)) from.push_back(folder);
    open_.open(text, from, program_, printed_);
}

std::string WordPlaces::tilde(std::string_view text) const {
    if (home().empty() || !(text == "~" || text.starts_with("~/"))) return std::string(text);
    return home() + std::string(text.substr(1));
}

std::vector<std::string> WordPlaces::folders(const std::string& current) const {
    std::vector<std::string> found;
    if (!current.empty()) found.push_back(current);
    if (!base_.empty() && base_ != current) found.push_back(base_);
    return found;
}

bool WordPlaces::listed(const std::string& folder, const std::string& name, std::optional<Match>& first) {
    const std::optional<std::unordered_set<std::string>>& names = places_.lookups().listing(folder);
    if (!names) return false;
    if (!names->contains(name)) return true;
    const std::optional<Match> match = places_.candidate(joinedPath(folder, name), true);
    if (!first) first = match;
    return true;
}

std::optional<WordPlaces::Match> WordPlaces::consider(std::string_view word, const std::string& current,
                                                      const WordExpansion::Scope& scope, bool runtimeFile) {
    std::optional<Match> first;
    for (const std::string& text : WordExpansion::of(word, scope))
        if (auto match = considerText(text, current, runtimeFile); match && !first) first = std::move(match);
    return first;
}

void WordPlaces::considerWritten(std::string_view text, const std::string& current, bool tilde,
                                 bool globbed) {
    if (text.find_first_of(std::string{ShellText::mark, ShellText::markEnd, WordExpansion::unknown,
                                       WordExpansion::anything}) != std::string_view::npos)
        return;
    const std::string place = tilde ? this->tilde(text) : std::string(text);
    // A string with no "/" may be a part the code joins to a folder (`os.path.join(d, "*")`),
    // not a pattern of where it starts: only a path is matched.
    written_ = !globbed || place.find('/') == std::string::npos;
    (void)considerText(place, current, false);
    written_ = false;
}

std::optional<WordPlaces::Match> WordPlaces::considerText(std::string_view text, const std::string& current,
                                                          bool runtimeFile) {
    // An option's or an assignment's value may be a path, or a list of them.
    if (const size_t equals = text.find('='); equals != std::string_view::npos) {
        const std::string_view value = text.substr(equals + 1);
        (void)considerWhole(tilde(value), current, true);
        considerList(value, current);
    } else if (!text.starts_with('-')) {
        considerList(text, current);
    }
    return considerWhole(std::string(text), current, true, runtimeFile);
}

void WordPlaces::considerList(std::string_view list, const std::string& current) {
    if (list.find(':') == std::string_view::npos) return;
    for (const std::string_view element : CommandWords::listElements(list))
        (void)considerWhole(tilde(element), current, false);
}

std::optional<WordPlaces::Match> WordPlaces::considerWhole(const std::string& text,
                                                           const std::string& current, bool always,
                                                           bool runtimeFile) {
    if (text.empty() || text.starts_with('-') || text.find(WordExpansion::unknown) != std::string::npos)
        return std::nullopt;
    if (text.find(WordExpansion::anything) != std::string::npos) {
        open(text, current);
        return std::nullopt;
    }
    if (text.starts_with("file://")) {
        const std::optional<std::string> path = CommandWords::urlPath(text);
        return path ? places_.candidate(*path, true) : std::nullopt;
    }
    if (text.find("://") != std::string::npos) return std::nullopt;
    std::optional<Match> first;
    // A pattern names what it matches, as the shell expands it; one matching nothing stays as
    // written.
    const auto matched = [&](const std::string& pattern) {
        if (written_ || !OpenWords::isPattern(pattern)) return false;
        const std::vector<std::string> paths = open_.matches(pattern);
        for (const std::string& path : paths)
            if (auto match = places_.candidate(path, true); match && !first) first = match;
        return !paths.empty();
    };
    if (text.starts_with('/')) return matched(text) ? first : places_.candidate(text, always);
    const std::vector<std::string> from = folders(current);
    if (text.find('/') != std::string::npos || text == "." || text == ".." || OpenWords::isPattern(text)) {
        for (const std::string& folder : from) {
            const std::string path = joinedPath(folder, text);
            // Read from a folder that may be anything past its start.
            if (path.find(WordExpansion::anything) != std::string::npos) {
                open(path, current);
            } else if (!matched(path)) {
                if (auto match = places_.candidate(path, false); match && !first) first = match;
            }
        }
        return first;
    }
    // A folder of the search whose names cannot be told before the first match may hold the
    // program that runs.
    bool untold = false;
    const auto search = [&](const std::string& folder) {
        const bool found = first.has_value();
        if (!listed(folder, text, first) && !found) untold = true;
    };
    for (const std::string& folder : environment_.searchPath) {
        if (folder.starts_with('/'))
            search(folder);
        else
            for (const std::string& start : from)
                search(standardizedPath(joinedPath(start, folder.empty() ? "." : folder)));
    }
    for (const std::string& folder : added_) search(folder);
    if (!home().empty()) search(joinedPath(home(), ".local/bin"));
    // Found beside where it starts, a bare word counts, but no program is run from there: only a
    // runtime opens the file it is given there.
    std::optional<Match> beside;
    for (const std::string& folder : from)
        if (!listed(standardizedPath(folder), text, beside) && runtimeFile) untold = true;
    if (runtimeFile && beside) return beside;
    if (untold) {
        places_.markUnresolved();
        return std::nullopt;
    }
    return first;
}

std::string WordPlaces::folder(std::string_view path, const std::string& current,
                               const WordExpansion::Scope& scope) {
    std::string first;
    std::vector<std::string> readings;
    for (std::string text : WordExpansion::of(path, scope)) {
        if (text.find(WordExpansion::unknown) != std::string::npos) continue;
        if (!text.starts_with('/')) {
            if (current.empty()) continue;
            text = joinedPath(current, text);
        }
        if (text.find(WordExpansion::anything) != std::string::npos) {
            // What starts there may lie anywhere under its start.
            open(text, current);
            if (first.empty()) first = text;
            continue;
        }
        // The shell changes into the first folder a pattern matches.
        const std::vector<std::string> matches =
            OpenWords::isPattern(text) ? open_.matches(text) : std::vector<std::string>{};
        if (matches.empty())
            readings.push_back(std::move(text));
        else
            readings.insert(readings.end(), matches.begin(), matches.end());
    }
    for (std::string text : readings) {
        text = standardizedPath(text);
        (void)places_.candidate(text, true);
        places_.addFolder(text);
        if (const auto place = places_.lookups().place(text)) places_.addFolder(place->path);
        if (first.empty()) first = text;
    }
    return first;
}

void WordPlaces::addSearchFolder(const std::string& folder) {
    if (added_.size() < maximumAddedFolders && std::ranges::find(added_, folder) == added_.end())
        added_.push_back(folder);
}

} // namespace pelx
