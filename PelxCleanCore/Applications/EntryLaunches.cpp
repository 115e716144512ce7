#include "Applications/EntryLaunches.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "Applications/CommandReading.h"
#include "Applications/CommandWords.h"
#include "Applications/LaunchTexts.h"
#include "Applications/NamedPlaces.h"
#include "Applications/OpenWords.h"
#include "Applications/ScriptLanguage.h"
#include "Applications/ScriptReading.h"
#include "Applications/ShellText.h"
#include "Applications/WordExpansion.h"
#include "Applications/WordPlaces.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {

EntryLaunches::EntryLaunches(Environment environment)
    : environment_(std::move(environment)), lookups_(environment_.places) {}

std::optional<platform::PlaceResolver::Place> EntryLaunches::place(const std::string& path) {
    return lookups_.place(path);
}

const ScriptFile* EntryLaunches::scriptRead(const std::string& path) const {
    return lookups_.scriptRead(path);
}

std::optional<DesktopEntry> EntryLaunches::read(const std::string& file, std::string_view locale) {
    const auto place = lookups_.resolver().resolve(file);
    if (!place || !place->exists || place->isFolder) return std::nullopt;
    return DesktopEntry::read(place->path, locale);
}

std::optional<std::vector<std::string>> EntryLaunches::entryFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (folder.empty()) return files;
    const auto place = lookups_.resolver().resolve(folder);
    if (!place) return std::nullopt;
    if (!place->isFolder) return files;
    int error = 0;
    const auto names = FolderListing::names(place->path, &error);
    // Gone or replaced since it was looked at: nothing is there.
    if (!names) return error == ENOENT || error == ENOTDIR ? std::optional(files) : std::nullopt;
    for (const std::string& name : *names)
        if (name.size() > 8 && name.ends_with(".desktop")) files.push_back(joinedPath(folder, name));
    return files;
}

std::optional<std::string> EntryLaunches::onlyMatch(const std::string& word) {
    // Words the reading gives a meaning of their own, and words a shell would expand.
    if (word.empty() || word == "." || word == ".." || word == "exec" || word == "command" ||
        word.starts_with('-') || CommandWords::isLauncher(word) || interpreterLanguage(word) ||
        !std::ranges::all_of(word, [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) ||
                   std::string_view("._+-").find(c) != std::string_view::npos;
        }))
        return std::nullopt;
    std::vector<std::string> folders;
    for (const std::string& folder : environment_.searchPath) {
        if (!folder.starts_with('/')) return std::nullopt;
        folders.push_back(folder);
    }
    std::optional<std::string> match;
    if (!environment_.home.empty()) folders.push_back(joinedPath(environment_.home, ".local/bin"));
    for (const std::string& folder : folders) {
        const auto& names = lookups_.listing(folder);
        if (!names) return std::nullopt;
        if (!names->contains(word)) continue;
        // The same folder met again (~/.local/bin on the search path) names the same file.
        std::string path = joinedPath(folder, word);
        if (match && *match != path) return std::nullopt;
        match = std::move(path);
    }
    // Found beside where it starts, a bare word names that file too.
    if (!environment_.home.empty()) {
        const auto& names = lookups_.listing(standardizedPath(environment_.home));
        if (!names || names->contains(word)) return std::nullopt;
    }
    // A path a shell would expand is no longer the same word.
    if (match && match->find_first_of("$*?[{`\\") != std::string::npos) return std::nullopt;
    return match;
}

EntryLaunches::Launch EntryLaunches::of(const DesktopEntry& entry) {
    std::optional<std::vector<std::string>> words =
        entry.exec ? DesktopEntry::words(*entry.exec, DesktopEntry::FieldCodes::kept) : std::nullopt;
    std::optional<std::string> unsplit = words ? std::nullopt : entry.exec;
    // A program named bare that leads to one file only is read as that file's path, as the program
    // folders' reading of that file reads it: one reading serves both.
    if (words && words->size() == 1 && !entry.tryExec && !entry.workingFolder && entry.actionExecs.empty())
        if (std::optional<std::string> path = onlyMatch(words->front())) words->front() = std::move(*path);
    Reading reading{std::move(words), std::move(unsplit), entry.tryExec, entry.workingFolder,
                    entry.actionExecs};
    auto [known, added] = readings_.try_emplace(std::move(reading));
    if (added) known->second = read(entry);
    Launch launch = known->second;
    std::vector<std::string> texts = LaunchTexts::own(entry);
    texts.insert(texts.end(), launch.texts.begin(), launch.texts.end());
    launch.texts = std::move(texts);
    return launch;
}

EntryLaunches::Launch EntryLaunches::read(const DesktopEntry& entry) {
    Launch launch;
    NamedPlaces places(lookups_, launch);
    OpenWords open(lookups_, launch, environment_.home);
    WordPlaces words(places, open, environment_);
    LaunchTexts texts;
    ScriptReading scripts(lookups_, launch, texts);
    CommandReading commands(words, scripts, launch);
    WordExpansion::Scope scope{
        environment_.home, lastPathComponent(environment_.home), {}, &commands.variables()};
    scope.work = lookups_.work();
    scope.session = &environment_.variables;
    scope.folder = &words.base();
    const CommandReading::Context context{&scope};
    if (entry.workingFolder && !entry.workingFolder->empty())
        words.startIn(words.folder(*entry.workingFolder, environment_.home, scope));
    // What the desktop runs first: `Exec`; `TryExec` and the actions only count.
    const std::string start = words.base();
    // A command whose quotes do not close runs nothing, but its words count. Its field codes stay
    // in their places: the words after one may stand where the launcher's files would have put them.
    const auto read = [&](const std::string& exec) {
        if (const auto split = DesktopEntry::words(exec, DesktopEntry::FieldCodes::kept))
            return commands.command(*split, 0, start, context);
        for (const ShellText::Command& simple : ShellText::parse(exec).commands)
            for (const auto* list : {&simple.words, &simple.targets})
                for (const std::string& word : *list) (void)words.consider(word, start, scope);
    };
    if (entry.exec) read(*entry.exec);
    commands.setChoosing(false);
    if (entry.tryExec) {
        (void)words.consider(*entry.tryExec, start, scope);
        if (const auto split = DesktopEntry::words(*entry.tryExec); split && split->size() > 1)
            for (const std::string& word : *split) (void)words.consider(word, start, scope);
    }
    for (const std::string& exec : entry.actionExecs) read(exec);
    launch.texts = texts.take();
    return launch;
}

} // namespace pelx
