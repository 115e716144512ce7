#include "Applications/EntryLaunches.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <utility>

#include "Applications/CommandWords.h"
#include "Applications/HomePrograms.h"
#include "Applications/ShellText.h"
#include "Applications/WordExpansion.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/LinkTarget.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {
namespace {

using platform::PlaceResolver;
using Scope = WordExpansion::Scope;
using Variables = std::map<std::string, std::vector<std::string>, std::less<>>;

// A shell's -c string may start another shell; real entries nest once or twice. Deeper strings
// are still read, word by word, for the paths they name.
constexpr int maximumNesting = 4;
// The kernel's own limit on links followed in one path.
constexpr int linkLimit = 40;
// A launcher's wrapper runs the program's own wrapper, which may run a helper: three deep covers
// real chains; a deeper one, or one that loops, is left unknown.
constexpr int maximumScriptDepth = 3;
// Distinct scripts read for one entry before it is left unknown: bounds a fan of them.
constexpr size_t maximumScripts = 32;
// Folders `PATH=` assignments may add to the lookup of bare words, and variables remembered.
constexpr size_t maximumAddedFolders = 64;
constexpr size_t maximumVariables = 256;

} // namespace

/// One entry being read.
struct EntryLaunches::Reading {
    /// A word found as a regular file.
    struct Match {
        std::string named;
        std::string path;
        bool executable = false;
    };
    /// Where words are read: their scope, how deep in shell strings and in scripts.
    struct Context {
        const Scope* scope;
        int nesting = 0;
        int scripts = 0;
    };
    struct Candidate {
        std::optional<Match> match;
        bool unresolved = false;
    };

    EntryLaunches& launches;
    std::string base; ///< the folder the entry starts in: `Path=`, else the home; empty: none
    /// False while reading what the entry does not run first (`TryExec`, its actions).
    bool choosing = true;
    Launch launch{};
    std::unordered_set<std::string> named{};                 // launch.paths
    std::unordered_map<std::string, Candidate> candidates{}; // noted, by absolute path
    std::unordered_set<std::string> foldersNamed{};          // launch.folders
    std::vector<std::string> added{};                        // folders PATH= added
    Variables variables{};                                   // set by every string read
    std::vector<std::string> scriptTexts{};                  // launch.texts, after the entry's
    std::unordered_set<std::string> scriptsRead{};           // by real path
    std::vector<std::string> chain{};                        // the scripts being read
    /// Set when a place looked up could not be told since it was last cleared.
    bool unresolved = false;
    /// While the runtime `Exec` starts first (`launch.runtime`) is still to be given its file: the
    /// next word that is no option, unless it is an option's value, is that file.
    enum class RuntimeFile { given, awaited, afterValueOption } runtimeFile = RuntimeFile::given;
    std::string runtimeName{}; ///< the last part of `launch.runtime`

    const std::string& home() const { return launches.environment_.home; }

    /// `text` with "~" or "~/" at its start read as the home.
    std::string tilde(std::string_view text) const {
        if (home().empty() || !(text == "~" || text.starts_with("~/"))) return std::string(text);
        return home() + std::string(text.substr(1));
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
        if (const auto known = candidates.find(tidied); known != candidates.end()) {
            unresolved = unresolved || known->second.unresolved;
            return known->second.match;
        }
        std::optional<Match> match;
        const std::optional<PlaceResolver::Place> place = launches.place(tidied);
        if (!place) unresolved = true;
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
            candidates.emplace(tidied, Candidate{match, !place});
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
    /// False when what `folder` holds cannot be told.
    bool listed(const std::string& folder, const std::string& name, std::optional<Match>& first) {
        const std::optional<std::unordered_set<std::string>>& names = launches.listing(folder);
        if (!names) return false;
        if (!names->contains(name)) return true;
        const std::optional<Match> match = candidate(joinedPath(folder, name), true);
        if (!first) first = match;
        return true;
    }

    /// Every place `word` may name once expanded, from `current`, tried as paths and, bare, as a
    /// program in the search path; the first regular file where a program would be looked for. A
    /// file a runtime is given (`runtimeFile`) is found beside where it starts first, as the runtime
    /// opens it.
    std::optional<Match> consider(std::string_view word, const std::string& current, const Context& context,
                                  bool runtimeFile = false) {
        std::optional<Match> first;
        for (const std::string& text : WordExpansion::of(word, *context.scope))
            if (auto match = considerText(text, current, runtimeFile); match && !first)
                first = std::move(match);
        return first;
    }

    std::optional<Match> considerText(std::string_view text, const std::string& current, bool runtimeFile) {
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

    /// Each element of a ":" list, where something is found.
    void considerList(std::string_view list, const std::string& current) {
        if (list.find(':') == std::string_view::npos) return;
        for (const std::string_view element : CommandWords::listElements(list))
            (void)considerWhole(tilde(element), current, false);
    }

    std::optional<Match> considerWhole(const std::string& text, const std::string& current, bool always,
                                       bool runtimeFile = false) {
        if (text.empty() || text.starts_with('-') || text.find(WordExpansion::unknown) != std::string::npos)
            return std::nullopt;
        if (text.starts_with("file://")) {
            const std::optional<std::string> path = CommandWords::urlPath(text);
            return path ? candidate(*path, true) : std::nullopt;
        }
        if (text.find("://") != std::string::npos) return std::nullopt;
        if (text.starts_with('/')) return candidate(text, always);
        std::optional<Match> first;
        const std::vector<std::string> from = folders(current);
        if (text.find('/') != std::string::npos || text == "." || text == "..") {
            for (const std::string& folder : from)
                if (auto match = candidate(joinedPath(folder, text), false); match && !first) first = match;
            return first;
        }
        // A folder of the search whose names cannot be told before the first match may hold the
        // program that runs.
        bool untold = false;
        const auto search = [&](const std::string& folder) {
            const bool found = first.has_value();
            if (!listed(folder, text, first) && !found) untold = true;
        };
        for (const std::string& folder : launches.environment_.searchPath) {
            if (folder.starts_with('/'))
                search(folder);
            else
                for (const std::string& start : from)
                    search(standardizedPath(joinedPath(start, folder.empty() ? "." : folder)));
        }
        for (const std::string& folder : added) search(folder);
        if (!home().empty()) search(joinedPath(home(), ".local/bin"));
        // Found beside where it starts, a bare word counts, but no program is run from there: only a
        // runtime opens the file it is given there.
        std::optional<Match> beside;
        for (const std::string& folder : from)
            if (!listed(standardizedPath(folder), text, beside) && runtimeFile) untold = true;
        if (runtimeFile && beside) return beside;
        if (untold) {
            unresolved = true;
            return std::nullopt;
        }
        return first;
    }

    /// An assignment `word` read in `context`: its variable remembered, and a `PATH=`'s folders
    /// added to the lookup of later bare words.
    void assign(std::string_view word, const Context& context) {
        const size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        std::vector<std::string> values = WordExpansion::of(word.substr(equals + 1), *context.scope);
        for (std::string& value : values) value = tilde(value);
        if (name == "PATH")
            for (const std::string& value : values)
                for (const std::string_view element : CommandWords::listElements(value)) {
                    const std::string text = tilde(element);
                    if (!text.starts_with('/') || text.find(WordExpansion::unknown) != std::string::npos)
                        continue;
                    const std::string folder = standardizedPath(text);
                    if (added.size() < maximumAddedFolders && std::ranges::find(added, folder) == added.end())
                        added.push_back(folder);
                }
        auto [known, fresh] = variables.try_emplace(std::string(name));
        if (fresh && variables.size() > maximumVariables) {
            variables.erase(known);
            return;
        }
        for (std::string& value : values)
            if (known->second.size() < WordExpansion::maximumReadings &&
                std::ranges::find(known->second, value) == known->second.end())
                known->second.push_back(std::move(value));
    }

    /// Notes `match` as started by a command of the entry; what a script it runs starts is that
    /// script's own doing.
    void start(const Match& match) {
        if (chain.empty() && std::ranges::find(launch.started, match.path) == launch.started.end())
            launch.started.push_back(match.path);
    }

    void choose(const Match& match) {
        start(match);
        if (!choosing || launch.program) return;
        launch.program = match.path;
        launch.named = match.named;
    }

    /// Notes the folder `path` (relative to `current`) as one a program starts in; where it is,
    /// empty when it cannot be told.
    std::string folder(std::string_view path, const std::string& current, const Context& context) {
        std::string first;
        for (std::string text : WordExpansion::of(path, *context.scope)) {
            if (text.find(WordExpansion::unknown) != std::string::npos) continue;
            if (!text.starts_with('/')) {
                if (current.empty()) continue;
                text = joinedPath(current, text);
            }
            text = standardizedPath(text);
            (void)candidate(text, true);
            const auto addFolder = [&](const std::string& folder) {
                if (foldersNamed.insert(folder).second) launch.folders.push_back(folder);
            };
            addFolder(text);
            if (const auto place = launches.place(text)) addFolder(place->path);
            if (first.empty()) first = text;
        }
        return first;
    }

    /// A program `match` runs: a script is read for what it may start.
    void runs(const Match& match, const std::string& current, const Context& context) {
        if (scriptsRead.contains(match.path)) {
            // A script running itself, directly or not, is a loop not followed.
            if (std::ranges::find(chain, match.path) != chain.end()) launch.unknown = true;
            return;
        }
        const ScriptFile& file = launches.script(match.path);
        if (file.kind == ScriptFile::Kind::binary) return;
        if (file.kind == ScriptFile::Kind::unreadable || context.scripts >= maximumScriptDepth ||
            scriptsRead.size() >= maximumScripts) {
            launch.unknown = true;
            return;
        }
        scriptsRead.insert(match.path);
        scriptTexts.push_back(file.text);
        chain.push_back(match.path);
        Scope scope{home(), context.scope->user, {{match.named}}, &variables};
        scope.work = context.scope->work;
        if (match.path != match.named) scope.positional[0].push_back(match.path);
        // What a script starts counts for the entry; the entry's program is the script.
        const bool wasChoosing = std::exchange(choosing, false);
        script(file.text, current, Context{&scope, 0, context.scripts + 1});
        choosing = wasChoosing;
        chain.pop_back();
    }

    /// Where a word is a program: first in its command, after a launcher (an executable file
    /// only), the file a runtime reads itself (never as a shell script), or the script a shell
    /// runs (read whatever its mode).
    enum class Where { first, afterLauncher, runtimeFile, shellScript };

    /// `word` where a program is (`where`): its match chosen when `choosing`, and read when a script.
    /// False when it names no program there.
    bool program(std::string_view word, const std::string& current, const Context& context, Where where) {
        unresolved = false;
        const std::optional<Match> match = consider(word, current, context, where == Where::runtimeFile);
        if (where == Where::runtimeFile && runtimeFile == RuntimeFile::awaited) {
            runtimeFile = RuntimeFile::given;
            if (match) launch.runtimeFile = match->path;
        } else if (where == Where::runtimeFile && runtimeFile == RuntimeFile::afterValueOption) {
            runtimeFile = RuntimeFile::awaited; // the option's value, not the file
        }
        if (!match) {
            // It may be a program whose file cannot be looked at: what it starts is unknown.
            if (unresolved) launch.unknown = true;
            return false;
        }
        if ((where == Where::afterLauncher || where == Where::runtimeFile) && !match->executable) {
            // What a launcher runs may be a script or a jar of no mode of its own.
            start(*match);
            return false;
        }
        if (where != Where::shellScript || match->executable)
            choose(*match);
        else
            start(*match);
        if (where != Where::runtimeFile) runs(*match, current, context);
        return true;
    }

    /// `words` from `at` as a command line started in `current`: the desktop's, or one of a
    /// shell's (`simple`, with what it reads). Each word is read once.
    void command(const std::vector<std::string>& words, size_t at, std::string current,
                 const Context& context, const ShellText::Command* simple = nullptr) {
        // What it is given to read: a here-document's lines, or a command's output or a file.
        const std::string* input = simple && simple->input ? &*simple->input : nullptr;
        const bool inputElsewhere = simple && simple->inputElsewhere;
        // Where the program is looked for: the command's first word, or after a launcher the
        // first word naming an executable file; then only arguments.
        enum class Position { command, afterLauncher, arguments } position = Position::command;
        CommandWords::InlineCode code; // how the interpreter met takes inline code
        bool shellScript = false;
        bool runtime = false; // the launcher met runs the file it is given itself ("java -jar")
        // The interpreter met is given no file, nor code: it reads its program from its input.
        bool readsInput = false;
        for (; at < words.size(); ++at) {
            const std::string& word = words[at];
            if (position == Position::afterLauncher && !code.options.empty() &&
                CommandWords::isCodeOption(word, code) && at + 1 < words.size()) {
                for (const std::string& text : CommandWords::quotedStrings(words[++at]))
                    (void)consider(text, current, context);
                position = Position::arguments;
                readsInput = false;
                continue;
            }
            // "-" in place of the file: the program comes from the input; later words are arguments.
            if (position == Position::afterLauncher && readsInput && word == "-")
                position = Position::arguments;
            if (position == Position::arguments || word.starts_with('-') ||
                CommandWords::isAssignment(word)) {
                if (position != Position::arguments && CommandWords::isAssignment(word))
                    assign(word, context);
                if (runtimeFile == RuntimeFile::awaited && CommandWords::isValueOption(runtimeName, word))
                    runtimeFile = RuntimeFile::afterValueOption;
                (void)consider(word, current, context);
                continue;
            }
            const std::string name = lastPathComponent(word);
            if (name == "env" || name == "exec" || name == "command" || HomePrograms::isWrapper(name)) {
                shellScript = false;
                runtime = false;
            }
            if (name == "env") {
                (void)consider(word, current, context);
                at = env(words, at + 1, current, context);
                if (at < words.size()) --at;
                position = Position::command;
            } else if (CommandWords::isShell(name)) {
                (void)consider(word, current, context);
                const std::optional<size_t> operand = shell(words, at + 1, current, context);
                if (!operand) return;
                if (*operand == words.size()) {
                    // No script: the shell reads its commands from its input. A here-document or a
                    // here-string of the command tells them; what the desktop or a terminal gives
                    // it is none of the entry's.
                    if (input) {
                        Scope scope{home(), context.scope->user, {}, &variables};
                        scope.work = context.scope->work;
                        script(*input, current, Context{&scope, context.nesting, context.scripts});
                    } else if (inputElsewhere) {
                        launch.unknown = true;
                    }
                    return;
                }
                at = *operand - 1;
                position = Position::afterLauncher;
                shellScript = true;
            } else if (name == "exec" || name == "command") {
                (void)consider(word, current, context);
                position = Position::command;
            } else if (HomePrograms::isWrapper(name)) {
                (void)consider(word, current, context);
                code = CommandWords::inlineCode(name);
                runtime = CommandWords::isRuntime(name);
                readsInput = !code.options.empty();
                // The runtime `Exec` starts first runs the file it is given: the row's program.
                if (runtime && position == Position::command && choosing && context.nesting == 0 &&
                    chain.empty() && !launch.runtime) {
                    launch.runtime = word;
                    runtimeName = name;
                    runtimeFile = RuntimeFile::awaited;
                }
                position = Position::afterLauncher;
            } else if (position == Position::command) {
                (void)program(word, current, context, Where::first);
                position = Position::arguments;
            } else {
                readsInput = false;
                if (program(word, current, context,
                            shellScript ? Where::shellScript
                            : runtime   ? Where::runtimeFile
                                        : Where::afterLauncher) ||
                    shellScript)
                    position = Position::arguments;
            }
        }
        // An interpreter's program given in its input is no shell's: what it starts is not read.
        if (readsInput && (input || inputElsewhere)) launch.unknown = true;
    }

    /// `env`'s options and assignments from `at`; the position of the command it runs. A folder
    /// it changes into becomes `current`; a string it splits is read as a command of its own.
    size_t env(const std::vector<std::string>& words, size_t at, std::string& current,
               const Context& context) {
        for (; at < words.size(); ++at) {
            const std::string& word = words[at];
            if (word == "--") return at + 1;
            if ((word == "-C" || word == "--chdir") && at + 1 < words.size()) {
                current = folder(words[++at], current, context);
            } else if (word.starts_with("--chdir=")) {
                current = folder(std::string_view(word).substr(8), current, context);
            } else if (word.starts_with("-C") && word.size() > 2) {
                current = folder(std::string_view(word).substr(2), current, context);
            } else if (word == "-u" || word == "--unset") {
                ++at;
            } else if (word == "-S" || word.starts_with("--split-string") || word.starts_with("-S")) {
                std::string_view text = word;
                if (word == "-S" || word == "--split-string")
                    text = at + 1 < words.size() ? std::string_view(words[++at]) : std::string_view();
                else
                    text.remove_prefix(text.starts_with("-S") ? 2 : text.find('=') + 1);
                script(text, current, context);
                // What follows the string is its command's arguments.
                for (++at; at < words.size(); ++at) (void)consider(words[at], current, context);
                return at;
            } else if (CommandWords::isAssignment(word)) {
                assign(word, context);
                (void)consider(word, current, context);
            } else if (word.starts_with('-')) {
                (void)consider(word, current, context);
            } else {
                return at;
            }
        }
        return at;
    }

    /// A shell's options from `at`. With `-c`, its string is read as commands, `$0`, `$1`… the
    /// words after it, and nothing is left; else the position of the script it runs, the end of
    /// `words` when it reads its commands from its input (no script, or `-s`).
    std::optional<size_t> shell(const std::vector<std::string>& words, size_t at, const std::string& current,
                                const Context& context) {
        bool fromInput = false;
        for (; at < words.size() && (words[at].starts_with('-') || words[at].starts_with('+')); ++at) {
            const std::string& option = words[at];
            if (option == "--") {
                ++at;
                break;
            }
            if (option.starts_with('-') && !option.starts_with("--") &&
                option.find('s') != std::string::npos && option.find('c') == std::string::npos)
                fromInput = true;
            if (option == "-o" || option == "+o") {
                ++at;
            } else if (!option.starts_with("--") && option.find('c') != std::string::npos) {
                Scope scope{home(), context.scope->user, {}, &variables};
                scope.work = context.scope->work;
                for (size_t i = at + 2; i < words.size(); ++i) {
                    (void)consider(words[i], current, context);
                    if (scope.positional.size() < 10)
                        scope.positional.push_back(WordExpansion::of(words[i], *context.scope));
                }
                if (at + 1 < words.size())
                    script(words[at + 1], current, Context{&scope, context.nesting, context.scripts});
                return std::nullopt;
            }
        }
        if (!fromInput) return at;
        // `-s`: the words left are the arguments of what it reads.
        for (; at < words.size(); ++at) (void)consider(words[at], current, context);
        return at;
    }

    /// A shell string: each of its commands in turn, a `cd` changing where the next start. A
    /// script's `#!` line is a command of its own.
    void script(std::string_view text, std::string current, const Context& context) {
        if (text.starts_with("#!")) {
            std::vector<std::string> words;
            const std::string_view line = text.substr(2, text.find('\n') - 2);
            for (const ShellText::Command& simple : ShellText::parse(line).commands)
                words.insert(words.end(), simple.words.begin(), simple.words.end());
            command(words, 0, current, Context{context.scope, context.nesting + 1, context.scripts});
        }
        const ShellText parsed = ShellText::parse(text);
        Scope scope = *context.scope;
        scope.text = &parsed;
        const Context inner{&scope, context.nesting + 1, context.scripts};
        for (const ShellText::Command& simple : parsed.commands) {
            for (const std::string& target : simple.targets) (void)consider(target, current, inner);
            if (context.nesting >= maximumNesting) {
                for (const std::string& word : simple.words) (void)consider(word, current, inner);
                continue;
            }
            size_t at = 0;
            while (at < simple.words.size() && CommandWords::isShellKeyword(simple.words[at])) ++at;
            if (at < simple.words.size() && CommandWords::isDeclaration(simple.words[at])) {
                for (size_t i = at + 1; i < simple.words.size(); ++i) {
                    if (CommandWords::isAssignment(simple.words[i])) assign(simple.words[i], inner);
                    (void)consider(simple.words[i], current, inner);
                }
                continue;
            }
            if (at < simple.words.size() && (simple.words[at] == "cd" || simple.words[at] == "pushd")) {
                size_t argument = at + 1;
                while (argument < simple.words.size() && simple.words[argument].starts_with('-') &&
                       simple.words[argument] != "-")
                    ++argument;
                if (argument < simple.words.size() && simple.words[argument] != "-")
                    current = folder(simple.words[argument], current, inner);
                else if (argument == simple.words.size() && !home().empty())
                    current = folder(home(), current, inner);
                for (size_t i = argument + 1; i < simple.words.size(); ++i)
                    (void)consider(simple.words[i], current, inner);
                continue;
            }
            command(simple.words, at, current, inner, &simple);
        }
    }
};

EntryLaunches::EntryLaunches(Environment environment)
    : environment_(std::move(environment)), resolver_(environment_.places) {}

std::optional<PlaceResolver::Place> EntryLaunches::place(const std::string& path) {
    ++looks_;
    return resolver_.resolve(path);
}

const std::optional<std::unordered_set<std::string>>& EntryLaunches::listing(const std::string& folder) {
    ++looks_;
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

const ScriptFile& EntryLaunches::script(const std::string& path) {
    ++looks_;
    auto [known, added] = scripts_.try_emplace(path);
    if (added) known->second = ScriptFile::read(path);
    return known->second;
}

const ScriptFile* EntryLaunches::scriptRead(const std::string& path) const {
    const auto known = scripts_.find(path);
    return known == scripts_.end() ? nullptr : &known->second;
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
    Scope scope{environment_.home, lastPathComponent(environment_.home), {}, &reading.variables};
    scope.work = &looks_;
    const Reading::Context context{&scope};
    if (entry.workingFolder && !entry.workingFolder->empty())
        reading.base = reading.folder(*entry.workingFolder, environment_.home, context);
    // What the desktop runs first: `Exec`; `TryExec` and the actions only count.
    const std::string& start = reading.base;
    // A command whose quotes do not close runs nothing, but its words count.
    const auto read = [&](const std::string& exec) {
        if (const auto words = DesktopEntry::words(exec)) return reading.command(*words, 0, start, context);
        for (const ShellText::Command& simple : ShellText::parse(exec).commands)
            for (const auto* list : {&simple.words, &simple.targets})
                for (const std::string& word : *list) (void)reading.consider(word, start, context);
    };
    if (entry.exec) read(*entry.exec);
    reading.choosing = false;
    if (entry.tryExec) {
        (void)reading.consider(*entry.tryExec, start, context);
        if (const auto words = DesktopEntry::words(*entry.tryExec); words && words->size() > 1)
            for (const std::string& word : *words) (void)reading.consider(word, start, context);
    }
    for (const std::string& exec : entry.actionExecs) read(exec);
    Launch& launch = reading.launch;
    for (const auto* text : {&entry.exec, &entry.tryExec, &entry.workingFolder})
        if (*text) launch.texts.push_back(**text);
    launch.texts.insert(launch.texts.end(), entry.actionExecs.begin(), entry.actionExecs.end());
    for (std::string& text : reading.scriptTexts) launch.texts.push_back(std::move(text));
    return std::move(reading.launch);
}

} // namespace pelx
