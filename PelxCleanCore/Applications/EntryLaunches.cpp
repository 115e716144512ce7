#include "Applications/EntryLaunches.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {
namespace {

using platform::PlaceResolver;

// A shell's -c string may start another shell; real entries nest once or twice.
constexpr int maximumNesting = 4;

const std::set<std::string_view>& shells() {
    static const std::set<std::string_view> names{"sh", "bash", "dash", "zsh", "ksh"};
    return names;
}

bool isAssignment(std::string_view word) {
    const size_t equals = word.find('=');
    if (equals == 0 || equals == std::string_view::npos) return false;
    return std::ranges::all_of(word.substr(0, equals), [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

/// The words of a `-c` string when it is one plain command: blanks separate, single and double
/// quotes group, a backslash keeps the next character. Nothing when the shell would do more than
/// run one program (pipes, lists, redirections, substitutions, expansions, globs) or a quote is
/// left open.
std::optional<std::vector<std::string>> plainCommand(std::string_view script) {
    if (script.find_first_of("|&;<>()$`*?[]{}!#\n\r") != std::string_view::npos) return std::nullopt;
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && i + 1 < script.size())
                word += script[++i];
            else
                word += c;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == '\\') {
            if (i + 1 == script.size()) return std::nullopt;
            word += script[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != 0) return std::nullopt;
    if (inWord) words.push_back(std::move(word));
    return words;
}

/// The pieces of a text that is no plain command, cut at blanks, quotes and the shell's
/// operators: each may be a path.
std::vector<std::string> roughWords(std::string_view text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of(" \t\n\r|&;<>()`\"'=", start);
        if (end != start)
            words.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return words;
}

} // namespace

/// One entry being read.
struct EntryLaunches::Reading {
    EntryLaunches& launches;
    std::optional<std::string> base; ///< `Path=`, "~" read
    Launch launch;

    /// `word` with "~" read as the home and, when relative, against `folder`; nothing for a
    /// relative word without a folder.
    std::optional<std::string> expanded(const std::string& word,
                                        const std::optional<std::string>& folder) const {
        const std::string& home = launches.environment_.home;
        std::string path = word;
        if (word == "~" && !home.empty())
            path = home;
        else if (word.starts_with("~/") && !home.empty())
            path = home + word.substr(1);
        if (path.starts_with('/')) return path;
        if (!folder || path.empty()) return std::nullopt;
        return *folder + "/" + path;
    }

    void add(const std::string& path) {
        if (std::ranges::find(launch.paths, path) == launch.paths.end()) launch.paths.push_back(path);
    }

    /// Notes `path` (absolute) as named, as written and where it leads; the place when it answered.
    std::optional<PlaceResolver::Place> note(const std::string& path) {
        add(standardizedPath(path));
        std::optional<PlaceResolver::Place> place = launches.place(path);
        if (place) add(place->path);
        return place;
    }

    /// A word that may be a path: absolute, from the home, or relative with a "/" when a folder is
    /// given (a URL is none).
    void argument(const std::string& word) {
        for (const std::string_view candidate :
             {std::string_view(word), word.find('=') == std::string::npos
                                          ? std::string_view()
                                          : std::string_view(word).substr(word.find('=') + 1)}) {
            if (candidate.empty() || candidate.starts_with('-')) continue;
            const std::string text(candidate);
            const bool fromRoot = text.starts_with('/') || text == "~" || text.starts_with("~/");
            const bool relative =
                text.find('/') != std::string::npos && text.find("://") == std::string::npos;
            if (!fromRoot && !relative) continue;
            if (const auto path = expanded(text, base ? base : std::optional(launches.environment_.home)))
                note(*path);
        }
    }

    /// The program named `word`: every match of a bare name, or the path it names.
    void program(const std::string& word, bool runs) {
        if (word.empty()) return;
        const bool bare = word.find('/') == std::string::npos && word != "~";
        std::vector<std::string> candidates;
        if (bare) {
            std::vector<std::string> folders = launches.environment_.searchPath;
            if (!launches.environment_.home.empty())
                folders.push_back(joinedPath(launches.environment_.home, ".local/bin"));
            for (const std::string& folder : folders)
                if (folder.starts_with('/')) candidates.push_back(joinedPath(folder, word));
        } else if (const auto path = expanded(word, base)) {
            candidates.push_back(*path);
        }
        for (const std::string& candidate : candidates) {
            // A bare name names only the places where it is found.
            const auto place = bare ? launches.place(candidate) : note(candidate);
            if (!place || !place->exists || place->isFolder) continue;
            if (bare) note(candidate);
            if (!runs || launch.program) continue;
            // The place answered: a look at what it is cannot wait.
            struct stat status {};
            if (::lstat(place->path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
            launch.program = place->path;
            launch.named = standardizedPath(candidate);
        }
    }

    /// `words` as a command line run by the desktop or by a shell's `-c`.
    void command(const std::vector<std::string>& words, int nesting) {
        size_t at = 0;
        while (at < words.size() && isAssignment(words[at])) argument(words[at++]);
        if (at < words.size() && nesting > 0 && words[at] == "exec") ++at;
        if (at == words.size()) return;
        const std::string name = lastPathComponent(words[at]);
        if (name == "env") {
            program(words[at], false);
            env(words, at + 1, nesting);
        } else if (shells().contains(name)) {
            program(words[at], false);
            shell(words, at + 1, nesting);
        } else {
            program(words[at], true);
            for (size_t i = at + 1; i < words.size(); ++i) argument(words[i]);
        }
    }

    void env(const std::vector<std::string>& words, size_t at, int nesting) {
        while (at < words.size()) {
            const std::string& word = words[at];
            if (word == "--") {
                ++at;
                break;
            }
            if (word == "-u" || word == "--unset" || word == "-C" || word == "--chdir") {
                at += 2;
            } else if (word == "-S" || word.starts_with("--split-string") || word.starts_with("-S")) {
                // A command split by env itself: its words count as paths only.
                for (size_t i = at; i < words.size(); ++i)
                    for (const std::string& piece : roughWords(words[i])) argument(piece);
                return;
            } else if (word.starts_with('-') || isAssignment(word)) {
                argument(word);
                ++at;
            } else {
                break;
            }
        }
        command(std::vector<std::string>(
                    words.begin() + static_cast<std::ptrdiff_t>(std::min(at, words.size())), words.end()),
                nesting);
    }

    void shell(const std::vector<std::string>& words, size_t at, int nesting) {
        std::optional<size_t> script;
        for (; at < words.size() && words[at].starts_with('-') && words[at] != "--"; ++at) {
            const std::string& option = words[at];
            if (option == "-o" || option == "+o") {
                ++at;
            } else if (!option.starts_with("--") && option.find('c') != std::string::npos) {
                script = at + 1;
                break;
            }
        }
        // A shell running a script file, or -c with its arguments: each may be a path.
        for (size_t i = script ? *script + 1 : at; i < words.size(); ++i) argument(words[i]);
        if (!script || *script >= words.size()) return;
        const std::string& text = words[*script];
        const auto plain = nesting < maximumNesting ? plainCommand(text) : std::nullopt;
        if (plain) {
            command(*plain, nesting + 1);
        } else {
            for (const std::string& word : roughWords(text)) argument(word);
        }
    }
};

EntryLaunches::EntryLaunches(Environment environment)
    : environment_(std::move(environment)), resolver_(environment_.places) {}

std::optional<PlaceResolver::Place> EntryLaunches::place(const std::string& path) {
    return resolver_.resolve(path);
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
    Reading reading{*this, std::nullopt, {}};
    if (entry.workingFolder) reading.base = reading.expanded(*entry.workingFolder, std::nullopt);
    if (entry.tryExec) reading.program(*entry.tryExec, false);
    if (const auto words = entry.command())
        reading.command(*words, 0);
    else if (entry.exec)
        for (const std::string& word : roughWords(*entry.exec)) reading.argument(word);
    return std::move(reading.launch);
}

} // namespace pelx
