#include "Applications/EntryLaunches.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <set>

#include "Applications/HomePrograms.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/LinkTarget.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {
namespace {

using platform::PlaceResolver;

// A shell's -c string may start another shell; real entries nest once or twice. Deeper strings
// are still read, word by word, for the paths they name.
constexpr int maximumNesting = 4;
// The kernel's own limit on links followed in one path.
constexpr int linkLimit = 40;

const std::set<std::string_view>& shells() {
    static const std::set<std::string_view> names{"sh", "bash", "dash", "zsh", "ksh"};
    return names;
}

/// Words a shell reads before the command of a list: none of them is a program.
const std::set<std::string_view>& shellKeywords() {
    static const std::set<std::string_view> words{"if",    "then",  "else", "elif",   "fi",      "do", "done",
                                                  "while", "until", "for",  "case",   "esac",    "in", "{",
                                                  "}",     "!",     "time", "select", "function"};
    return words;
}

bool isAssignment(std::string_view word) {
    const size_t equals = word.find('=');
    if (equals == 0 || equals == std::string_view::npos) return false;
    return std::ranges::all_of(word.substr(0, equals), [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

bool isNameCharacter(char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

/// One simple command of a shell string: its words, and the targets of its redirections.
struct ShellCommand {
    std::vector<std::string> words;
    std::vector<std::string> targets;
};

/// The simple commands of a shell string, read leniently: blanks separate words, quotes group,
/// a backslash keeps the next character; `;`, `&`, `|`, newlines, parentheses, backquotes and
/// `$(` end a command; the word after `<` or `>` is a redirection's target. A quote left open
/// runs to the end. Nothing is expanded; whatever the syntax, every word is kept.
std::vector<ShellCommand> shellCommands(std::string_view script) {
    std::vector<ShellCommand> commands(1);
    std::string word;
    bool inWord = false;
    bool target = false;
    char quote = 0;
    const auto finish = [&] {
        if (inWord) (target ? commands.back().targets : commands.back().words).push_back(std::move(word));
        if (inWord) target = false;
        word.clear();
        inWord = false;
    };
    const auto end = [&] {
        finish();
        target = false;
        if (!commands.back().words.empty() || !commands.back().targets.empty()) commands.emplace_back();
    };
    for (size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                word += c;
            continue;
        }
        if (quote == '"') {
            if (c == '"')
                quote = 0;
            else if (c == '\\' && i + 1 < script.size() &&
                     std::string_view("\"\\$`").find(script[i + 1]) != std::string_view::npos)
                word += script[++i];
            else
                word += c;
            continue;
        }
        switch (c) {
        case ' ':
        case '\t':
            finish();
            break;
        case '\n':
        case '\r':
        case ';':
        case '&':
        case '|':
        case '(':
        case ')':
        case '`':
            end();
            break;
        case '<':
        case '>':
            // "2>": the number is the redirected descriptor, no word.
            if (inWord && std::ranges::all_of(word, [](char d) { return d >= '0' && d <= '9'; })) {
                word.clear();
                inWord = false;
            }
            finish();
            while (i + 1 < script.size() &&
                   std::string_view("<>&|").find(script[i + 1]) != std::string_view::npos)
                ++i;
            target = true;
            break;
        case '\'':
        case '"':
            quote = c;
            inWord = true;
            break;
        case '\\':
            if (i + 1 < script.size()) {
                if (script[i + 1] == '\n') {
                    ++i;
                    break;
                }
                word += script[++i];
                inWord = true;
            }
            break;
        case '$':
            if (i + 1 < script.size() && script[i + 1] == '(') {
                end();
                ++i;
                break;
            }
            [[fallthrough]];
        default:
            word += c;
            inWord = true;
        }
    }
    finish();
    if (commands.back().words.empty() && commands.back().targets.empty()) commands.pop_back();
    return commands;
}

} // namespace

/// One entry being read.
struct EntryLaunches::Reading {
    /// A word found as a regular file.
    struct Match {
        std::string named;
        std::string path;
        bool executable = false;
    };

    EntryLaunches& launches;
    std::string base; ///< the folder the entry starts in: `Path=`, else the home; empty: none
    /// False while reading what the entry does not run first (`TryExec`, its actions).
    bool choosing = true;
    Launch launch{};
    std::unordered_set<std::string> named{};                            // launch.paths
    std::unordered_map<std::string, std::optional<Match>> candidates{}; // noted, by absolute path
    std::unordered_set<std::string> foldersNamed{};                     // launch.folders

    const std::string& home() const { return launches.environment_.home; }

    /// `word` with "~" and "~/" at its start, "$HOME" and "${HOME}" anywhere read as the home.
    std::string expanded(std::string_view word) const {
        if (home().empty()) return std::string(word);
        std::string text;
        if (word == "~" || word.starts_with("~/")) {
            text = home();
            word.remove_prefix(1);
        }
        for (size_t i = 0; i < word.size(); ++i) {
            if (word.substr(i).starts_with("${HOME}")) {
                text += home();
                i += 6;
            } else if (word.substr(i).starts_with("$HOME") &&
                       (i + 5 == word.size() || !isNameCharacter(word[i + 5]))) {
                text += home();
                i += 4;
            } else {
                text += word[i];
            }
        }
        return text;
    }

    void add(const std::string& path) {
        if (named.insert(path).second) launch.paths.push_back(path);
    }

    /// Adds every link met on the way to where `path` (absolute) leads, by its own place and by
    /// where it leads, following each link's own target so that a link in the middle of a chain
    /// is met too. `budget` bounds the links followed.
    void linksOn(const std::string& path, std::vector<std::string>& links, int& budget) {
        std::string walked; // where the parts so far lead, without links; "" is the root
        for (const std::string& part : pathComponents(path)) {
            if (part == ".") continue;
            if (part == "..") {
                walked = walked.empty() ? walked : parentPath(walked);
                if (walked == "/") walked.clear();
                continue;
            }
            const std::string next = walked + "/" + part;
            const std::optional<PlaceResolver::Place> place = launches.place(next);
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

    /// `path` (absolute) as a place the entry names when `always` or something is there: noted
    /// as written, with its links and where it leads. Its match when it is a regular file.
    std::optional<Match> candidate(const std::string& path, bool always) {
        const std::string tidied = standardizedPath(path);
        if (const auto known = candidates.find(tidied); known != candidates.end()) return known->second;
        std::optional<Match> match;
        const std::optional<PlaceResolver::Place> place = launches.place(tidied);
        // A missing place counts when written from the root, or when a link stands there.
        if (always || (place && (place->exists || place->path != tidied))) {
            add(tidied);
            std::vector<std::string> links;
            int budget = linkLimit;
            if (place) linksOn(tidied, links, budget);
            for (const std::string& link : links) add(link);
            if (place) add(place->path);
            struct stat status {};
            // The place answered: a look at what it is cannot wait.
            if (place && place->exists && !place->isFolder && ::lstat(place->path.c_str(), &status) == 0 &&
                S_ISREG(status.st_mode)) {
                match = Match{tidied, place->path, (status.st_mode & 0111) != 0};
                launch.files.push_back(File{tidied, place->path, std::move(links)});
            }
            candidates.emplace(tidied, match);
        }
        return match;
    }

    /// The folders a relative word is read against: where the command starts, and the entry's.
    std::vector<std::string> folders(const std::string& current) const {
        std::vector<std::string> found;
        if (!current.empty()) found.push_back(current);
        if (!base.empty() && base != current) found.push_back(base);
        return found;
    }

    /// Notes a bare `name` in `folder` when listed there; `first` takes its match if it has none.
    void listed(const std::string& folder, const std::string& name, std::optional<Match>& first) {
        const std::unordered_set<std::string>* names = launches.listing(folder);
        if (!names || !names->contains(name)) return;
        const std::optional<Match> match = candidate(joinedPath(folder, name), true);
        if (!first) first = match;
    }

    /// Every place `word` may name, from `current`; the first regular file where a program would
    /// be looked for (for a bare word, the search path only).
    std::optional<Match> consider(std::string_view word, const std::string& current) {
        // An option's or an assignment's value may be a path.
        if (const size_t equals = word.find('='); equals != std::string_view::npos)
            (void)considerWhole(word.substr(equals + 1), current);
        return considerWhole(word, current);
    }

    std::optional<Match> considerWhole(std::string_view word, const std::string& current) {
        if (word.empty() || word.starts_with('-') || word.find("://") != std::string_view::npos)
            return std::nullopt;
        const std::string text = expanded(word);
        if (text.starts_with('/')) return candidate(text, true);
        std::optional<Match> first;
        const std::vector<std::string> from = folders(current);
        if (text.find('/') != std::string::npos || text == "." || text == "..") {
            for (const std::string& folder : from)
                if (auto match = candidate(joinedPath(folder, text), false); match && !first) first = match;
            return first;
        }
        for (const std::string& folder : launches.environment_.searchPath) {
            if (folder.starts_with('/'))
                listed(folder, text, first);
            else
                for (const std::string& start : from)
                    listed(standardizedPath(joinedPath(start, folder.empty() ? "." : folder)), text, first);
        }
        if (!home().empty()) listed(joinedPath(home(), ".local/bin"), text, first);
        // Found beside where it starts, a bare word counts, but no program is run from there.
        std::optional<Match> beside;
        for (const std::string& folder : from) listed(standardizedPath(folder), text, beside);
        return first;
    }

    void choose(const Match& match) {
        if (std::ranges::find(launch.started, match.path) == launch.started.end())
            launch.started.push_back(match.path);
        if (!choosing || launch.program) return;
        launch.program = match.path;
        launch.named = match.named;
    }

    /// Notes the folder `path` (relative to `current`) as one a program starts in; where it is.
    std::string folder(std::string_view path, const std::string& current) {
        std::string text = expanded(path);
        if (!text.starts_with('/')) {
            if (current.empty()) return current;
            text = joinedPath(current, text);
        }
        text = standardizedPath(text);
        (void)candidate(text, true);
        const auto addFolder = [&](const std::string& folder) {
            if (foldersNamed.insert(folder).second) launch.folders.push_back(folder);
        };
        addFolder(text);
        if (const auto place = launches.place(text)) addFolder(place->path);
        return text;
    }

    /// `words` from `at` as a command line started in `current`: the desktop's, or one of a
    /// shell's. Each word is read once.
    void command(const std::vector<std::string>& words, size_t at, std::string current, int nesting) {
        // Where the program is looked for: the command's first word, or after a launcher the
        // first word naming an executable file; then only arguments.
        enum class Position { command, afterLauncher, arguments } position = Position::command;
        for (; at < words.size(); ++at) {
            const std::string& word = words[at];
            if (position == Position::arguments || word.starts_with('-') || isAssignment(word)) {
                (void)consider(word, current);
                continue;
            }
            const std::string name = lastPathComponent(word);
            if (name == "env") {
                (void)consider(word, current);
                at = env(words, at + 1, current, nesting);
                if (at < words.size()) --at;
                position = Position::command;
            } else if (shells().contains(name)) {
                (void)consider(word, current);
                const std::optional<size_t> script = shell(words, at + 1, current, nesting);
                if (!script) return;
                at = *script - 1;
                position = Position::afterLauncher;
            } else if (name == "exec" || name == "command") {
                (void)consider(word, current);
                position = Position::command;
            } else if (HomePrograms::isWrapper(name)) {
                (void)consider(word, current);
                position = Position::afterLauncher;
            } else {
                const std::optional<Match> match = consider(word, current);
                if (position == Position::command) {
                    if (match) choose(*match);
                    position = Position::arguments;
                } else if (match && match->executable) {
                    choose(*match);
                    position = Position::arguments;
                } else if (match && std::ranges::find(launch.started, match->path) == launch.started.end()) {
                    // What a launcher runs may be a script or a jar of no mode of its own.
                    launch.started.push_back(match->path);
                }
            }
        }
    }

    /// `env`'s options and assignments from `at`; the position of the command it runs. A folder
    /// it changes into becomes `current`; a string it splits is read as a command of its own.
    size_t env(const std::vector<std::string>& words, size_t at, std::string& current, int nesting) {
        for (; at < words.size(); ++at) {
            const std::string& word = words[at];
            if (word == "--") return at + 1;
            if ((word == "-C" || word == "--chdir") && at + 1 < words.size()) {
                current = folder(words[++at], current);
            } else if (word.starts_with("--chdir=")) {
                current = folder(std::string_view(word).substr(8), current);
            } else if (word.starts_with("-C") && word.size() > 2) {
                current = folder(std::string_view(word).substr(2), current);
            } else if (word == "-u" || word == "--unset") {
                ++at;
            } else if (word == "-S" || word.starts_with("--split-string") || word.starts_with("-S")) {
                std::string_view text = word;
                if (word == "-S" || word == "--split-string")
                    text = at + 1 < words.size() ? std::string_view(words[++at]) : std::string_view();
                else
                    text.remove_prefix(text.starts_with("-S") ? 2 : text.find('=') + 1);
                script(text, current, nesting);
                // What follows the string is its command's arguments.
                for (++at; at < words.size(); ++at) (void)consider(words[at], current);
                return at;
            } else if (word.starts_with('-') || isAssignment(word)) {
                (void)consider(word, current);
            } else {
                return at;
            }
        }
        return at;
    }

    /// A shell's options from `at`. With `-c`, its string is read as commands and nothing is
    /// left; else the position of the script it runs, read as after a launcher.
    std::optional<size_t> shell(const std::vector<std::string>& words, size_t at, const std::string& current,
                                int nesting) {
        for (; at < words.size() && (words[at].starts_with('-') || words[at].starts_with('+')); ++at) {
            const std::string& option = words[at];
            if (option == "--") return at + 1;
            if (option == "-o" || option == "+o") {
                ++at;
            } else if (!option.starts_with("--") && option.find('c') != std::string::npos) {
                for (size_t i = at + 2; i < words.size(); ++i) (void)consider(words[i], current);
                if (at + 1 < words.size()) script(words[at + 1], current, nesting);
                return std::nullopt;
            }
        }
        return at;
    }

    /// A shell string: each of its commands in turn, a `cd` changing where the next start.
    void script(std::string_view text, std::string current, int nesting) {
        for (ShellCommand& simple : shellCommands(text)) {
            for (const std::string& target : simple.targets) (void)consider(target, current);
            if (nesting >= maximumNesting) {
                for (const std::string& word : simple.words) (void)consider(word, current);
                continue;
            }
            size_t at = 0;
            while (at < simple.words.size() && shellKeywords().contains(simple.words[at])) ++at;
            if (at < simple.words.size() && (simple.words[at] == "cd" || simple.words[at] == "pushd")) {
                size_t argument = at + 1;
                while (argument < simple.words.size() && simple.words[argument].starts_with('-') &&
                       simple.words[argument] != "-")
                    ++argument;
                if (argument < simple.words.size() && simple.words[argument] != "-")
                    current = folder(simple.words[argument], current);
                else if (argument == simple.words.size() && !home().empty())
                    current = folder(home(), current);
                for (size_t i = argument + 1; i < simple.words.size(); ++i)
                    (void)consider(simple.words[i], current);
                continue;
            }
            command(simple.words, at, current, nesting + 1);
        }
    }
};

EntryLaunches::EntryLaunches(Environment environment)
    : environment_(std::move(environment)), resolver_(environment_.places) {}

std::optional<PlaceResolver::Place> EntryLaunches::place(const std::string& path) {
    return resolver_.resolve(path);
}

const std::unordered_set<std::string>* EntryLaunches::listing(const std::string& folder) {
    auto [known, added] = listings_.try_emplace(folder);
    if (added) {
        const auto place = resolver_.resolve(folder);
        if (place && place->isFolder)
            if (const auto names = FolderListing::names(place->path))
                known->second.emplace(names->begin(), names->end());
    }
    return known->second ? &*known->second : nullptr;
}

std::optional<DesktopEntry> EntryLaunches::read(const std::string& file, std::string_view locale) {
    const auto place = resolver_.resolve(file);
    if (!place || !place->exists || place->isFolder) return std::nullopt;
    return DesktopEntry::read(place->path, locale);
}

std::vector<std::string> EntryLaunches::entryFiles(const std::string& folder) {
    std::vector<std::string> files;
    const auto place = folder.empty() ? std::nullopt : resolver_.resolve(folder);
    if (!place || !place->isFolder) return files;
    for (const std::string& name : FolderListing::names(place->path).value_or(std::vector<std::string>{}))
        if (name.size() > 8 && name.ends_with(".desktop")) files.push_back(joinedPath(folder, name));
    return files;
}

EntryLaunches::Launch EntryLaunches::of(const DesktopEntry& entry) {
    Reading reading{*this, environment_.home};
    for (const auto* text : {&entry.exec, &entry.tryExec, &entry.workingFolder})
        if (*text) reading.launch.texts.push_back(**text);
    reading.launch.texts.insert(reading.launch.texts.end(), entry.actionExecs.begin(),
                                entry.actionExecs.end());
    if (entry.workingFolder && !entry.workingFolder->empty())
        reading.base = reading.folder(*entry.workingFolder, environment_.home);
    // What the desktop runs first: `Exec`; `TryExec` and the actions only count.
    const std::string& start = reading.base;
    // A command whose quotes do not close runs nothing, but its words count.
    const auto read = [&](const std::string& exec) {
        if (const auto words = DesktopEntry::words(exec)) return reading.command(*words, 0, start, 0);
        for (const ShellCommand& simple : shellCommands(exec))
            for (const auto* list : {&simple.words, &simple.targets})
                for (const std::string& word : *list) (void)reading.consider(word, start);
    };
    if (entry.exec) read(*entry.exec);
    reading.choosing = false;
    if (entry.tryExec) {
        (void)reading.consider(*entry.tryExec, start);
        if (const auto words = DesktopEntry::words(*entry.tryExec); words && words->size() > 1)
            for (const std::string& word : *words) (void)reading.consider(word, start);
    }
    for (const std::string& exec : entry.actionExecs) read(exec);
    return std::move(reading.launch);
}

} // namespace pelx
