#include "Applications/CommandReading.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "Applications/CommandWords.h"
#include "Applications/OpenWords.h"
#include "Applications/ProgramFolderName.h"
#include "Applications/ScriptFile.h"
#include "Applications/ScriptReading.h"
#include "Applications/ShellStartup.h"
#include "Platform/Applications/DesktopEntry.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {
namespace {

using Scope = WordExpansion::Scope;

// A shell's -c string may start another shell; real entries nest once or twice. Deeper strings
// are still read, word by word, for the paths they name.
constexpr int maximumNesting = 4;
// Variables remembered.
constexpr size_t maximumVariables = 256;
// Arguments a script is given to read, as `$1`… and "$@".
constexpr size_t maximumArguments = 16;

/// The number of a word that is only one argument ("$1", "${12}"); nothing for any other.
std::optional<size_t> argumentNumber(std::string_view word) {
    if (word.starts_with("${") && word.ends_with('}'))
        word = word.substr(2, word.size() - 3);
    else if (word.size() == 2 && word[0] == '$')
        word.remove_prefix(1);
    else
        return std::nullopt;
    if (word.empty() || word == "0" ||
        !std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return word.size() > 3 ? maximumArguments : static_cast<size_t>(std::stoul(std::string(word)));
}

/// A word that is only every argument: "$@", "$*".
bool isEveryArgument(std::string_view word) {
    return word == "$@" || word == "${@}" || word == "$*" || word == "${*}";
}

/// True when `text` may make `echo` or `printf` something else than the shell's own: a
/// function or an alias of that name ("echo()", "function printf", "alias echo=").
bool redefinesPrinter(std::string_view text) {
    const auto isNamePart = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_-./").find(c) != std::string_view::npos;
    };
    for (const std::string_view name : {std::string_view("echo"), std::string_view("printf")})
        for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
            const size_t end = at + name.size();
            if ((at > 0 && isNamePart(text[at - 1])) || (end < text.size() && isNamePart(text[end])))
                continue;
            const size_t after = text.find_first_not_of(" \t", end);
            if (after != std::string_view::npos && (text[after] == '(' || text[after] == '=')) return true;
            const size_t before = text.find_last_not_of(" \t", at == 0 ? 0 : at - 1);
            if (at > 0 && before != std::string_view::npos &&
                text.substr(0, before + 1).ends_with("function"))
                return true;
        }
    return false;
}

/// The folder the file `file` a runtime runs was unpacked with: the nearest folder above it named
/// after it ("~/opt/alpha" for "~/opt/alpha/lib/alpha.jar"), below `home`; else the folder it lies in.
std::string unpackedWith(const std::string& file, const std::string& home) {
    for (std::string folder = parentPath(file); folder.size() > 1 && folder != home;
         folder = parentPath(folder))
        if (ProgramFolderName::match(lastPathComponent(folder), file, "") ==
            ProgramFolderName::Match::program)
            return folder;
    return parentPath(file);
}

} // namespace

CommandReading::CommandReading(WordPlaces& words, ScriptReading& scripts, EntryLaunches::Launch& launch)
    : words_(words), scripts_(scripts), launch_(launch) {}

std::optional<WordPlaces::Match> CommandReading::consider(std::string_view word, const std::string& current,
                                                          const Context& context, bool runtimeFile) {
    return words_.consider(word, current, *context.scope, runtimeFile);
}

void CommandReading::assign(std::string_view word, const Context& context) {
    const size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    std::vector<std::string> values = WordExpansion::of(word.substr(equals + 1), *context.scope);
    for (std::string& value : values) value = words_.tilde(value);
    if (name == "PATH")
        for (const std::string& value : values)
            for (const std::string_view element : CommandWords::listElements(value)) {
                const std::string text = words_.tilde(element);
                if (!text.starts_with('/') || text.find(WordExpansion::unknown) != std::string::npos)
                    continue;
                words_.addSearchFolder(standardizedPath(text));
            }
    remember(name, std::move(values));
}

void CommandReading::inlineCode(std::string_view word, ScriptLanguage language, const std::string& current,
                                const Context& context, bool inShell) {
    if (!inShell) return scripts_.code(word, language, current, words_);
    for (const std::string& reading : WordExpansion::of(word, *context.scope))
        scripts_.code(reading, language, current, words_);
}

void CommandReading::awk(const std::vector<std::string>& words, size_t at, const std::string& current,
                         const Context& context, bool inShell) {
    const auto file = [&](std::string_view word) {
        words_.places().clearUnresolved();
        if (const std::optional<WordPlaces::Match> match = consider(word, current, context))
            scripts_.interprets(*match, ScriptLanguage::awk, current, context, *this);
        else if (words_.places().unresolved())
            launch_.markUnknown(EntryLaunches::Launch::Unread::silentPlace);
    };
    bool given = false; // its program is given by an option
    for (; at < words.size() && words[at].size() > 1 && words[at].starts_with('-'); ++at) {
        const std::string_view word = words[at];
        const bool last = at + 1 == words.size();
        if (word == "--") {
            ++at;
            break;
        }
        if ((word == "-f" || word == "--file" || word == "-E" || word == "--exec") && !last) {
            file(words[++at]);
            given = true;
        } else if (word.starts_with("--file=") || word.starts_with("--exec=")) {
            file(word.substr(word.find('=') + 1));
            given = true;
        } else if ((word == "-i" || word == "--include") && !last) {
            file(words[++at]);
        } else if (word.starts_with("-f") || word.starts_with("-E")) {
            file(word.substr(2));
            given = true;
        } else if ((word == "-e" || word == "--source") && !last) {
            inlineCode(words[++at], ScriptLanguage::awk, current, context, inShell);
            given = true;
        } else if (word.starts_with("--source=")) {
            inlineCode(word.substr(9), ScriptLanguage::awk, current, context, inShell);
            given = true;
        } else if ((word == "-v" || word == "-F" || word == "-W" || word == "--assign" ||
                    word == "--field-separator") &&
                   !last) {
            (void)consider(words[++at], current, context);
        } else {
            (void)consider(word, current, context);
        }
    }
    if (!given && at < words.size()) inlineCode(words[at++], ScriptLanguage::awk, current, context, inShell);
    for (; at < words.size(); ++at) (void)consider(words[at], current, context);
}

void CommandReading::remember(std::string_view name, std::vector<std::string> values) {
    auto [known, fresh] = variables_.try_emplace(std::string(name));
    if (fresh && variables_.size() > maximumVariables) {
        variables_.erase(known);
        return;
    }
    // Past the readings cap a value joins the nearest kept, open past their common start.
    for (std::string& value : values) WordExpansion::keep(known->second, std::move(value));
}

WordExpansion::Scope CommandReading::scopeFor(const Context& context, std::string_view shellName) {
    Scope scope{words_.home(), context.scope->user, {}, &variables_};
    scope.work = context.scope->work;
    scope.session = context.scope->session;
    scope.braces = CommandWords::expandsBraces(shellName);
    return scope;
}

void CommandReading::loop(const std::vector<std::string>& words, size_t at, const std::string& current,
                          const Context& context) {
    if (!CommandWords::isAssignment(words[at] + "=")) return;
    std::vector<std::string> values;
    if (at + 1 >= words.size() || words[at + 1] == "do") {
        // No "in": the name takes each of the arguments, as in `for last; do :; done`.
        const auto& arguments = context.scope->positional;
        for (size_t number = 1; number < arguments.size(); ++number)
            for (const std::string& reading : arguments[number])
                WordExpansion::keep(values, words_.tilde(reading));
        if (values.empty()) values.emplace_back(1, WordExpansion::unknown);
        remember(words[at], std::move(values));
        return;
    }
    if (words[at + 1] != "in") return;
    for (size_t i = at + 2; i < words.size(); ++i) {
        (void)consider(words[i], current, context);
        for (std::string value : WordExpansion::of(words[i], *context.scope)) {
            value = words_.tilde(value);
            std::vector<std::string> matches;
            if (OpenWords::isPattern(value) && value.find(WordExpansion::anything) == std::string::npos &&
                value.find(WordExpansion::unknown) == std::string::npos &&
                (value.starts_with('/') || !current.empty()))
                matches = words_.patternMatches(value.starts_with('/') ? value : joinedPath(current, value));
            if (matches.empty()) matches.push_back(std::move(value));
            for (std::string& match : matches) WordExpansion::keep(values, std::move(match));
        }
    }
    remember(words[at], std::move(values));
}

std::vector<std::vector<std::string>> CommandReading::argumentReadings(std::span<const std::string> words,
                                                                       const Scope& scope, size_t count) {
    static_assert(DesktopEntry::fieldCode == WordExpansion::unknown, "a field code's words name nothing");
    const std::string nothing(1, WordExpansion::unknown);
    std::vector<std::vector<std::string>> arguments;
    // How far the words met so far may have moved from their written places.
    std::set<long> shifts{0};
    const auto place = [&](long at, const std::string& reading) {
        if (at < 0 || static_cast<size_t>(at) >= count) return;
        if (arguments.size() <= static_cast<size_t>(at)) arguments.resize(static_cast<size_t>(at) + 1);
        WordExpansion::keep(arguments[static_cast<size_t>(at)], reading);
    };
    for (size_t at = 0; at < words.size(); ++at) {
        const std::string& word = words[at];
        if (word.size() != 2 || word[0] != DesktopEntry::fieldCode) {
            const std::vector<std::string> readings = WordExpansion::of(word, scope);
            for (const long shift : shifts)
                for (const std::string& reading : readings) place(static_cast<long>(at) + shift, reading);
            continue;
        }
        // The words the launcher may put there: the files opened, the icon's option and name,
        // the entry's name or file; a code no longer in use, none.
        std::vector<long> made{0};
        if (std::string_view("fu").find(word[1]) != std::string_view::npos) made = {0, 1};
        if (std::string_view("FU").find(word[1]) != std::string_view::npos)
            for (long many = 1; many <= static_cast<long>(count); ++many) made.push_back(many);
        if (word[1] == 'i') made = {0, 2};
        if (word[1] == 'c' || word[1] == 'k') made = {1};
        std::set<long> moved;
        for (const long shift : shifts)
            for (const long words : made) {
                for (long put = 0; put < words; ++put) place(static_cast<long>(at) + shift + put, nothing);
                if (static_cast<long>(at) + shift + words - 1 < static_cast<long>(count))
                    moved.insert(shift + words - 1);
            }
        shifts = std::move(moved);
        if (shifts.empty()) break;
    }
    // Where the words may have moved back, the last places may be given nothing.
    for (const long shift : shifts)
        for (long at = static_cast<long>(words.size()) + shift; at < static_cast<long>(arguments.size());
             ++at)
            place(at, nothing);
    return arguments;
}

void CommandReading::shift(const std::vector<std::string>& words, size_t at, Scope& scope) {
    size_t count = 1;
    if (at + 1 < words.size()) {
        const std::string& number = words[at + 1];
        // A count that cannot be told: the words stay as they are.
        if (number.empty() || number.size() > 2 ||
            !std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; }))
            return;
        count = std::stoul(number);
    }
    // In a function they are its own words, not the script's, and functions are not told apart:
    // each word may still be the one it was, or the one moved into its place.
    for (size_t i = 1; i + count < scope.positional.size(); ++i)
        for (const std::string& value : scope.positional[i + count])
            WordExpansion::keep(scope.positional[i], value);
}

std::set<std::string, std::less<>> CommandReading::printers(const ShellText& text) {
    // Programs that only print what their words make, never starting nor opening them.
    static const std::set<std::string_view> printing{"basename", "dirname",  "date",  "id",
                                                     "whoami",   "hostname", "uname", "tput"};
    // A target a variable or a substitution names may be a place the function's words make.
    const std::string open{'$', '`', ShellText::mark, ShellText::markEnd, ShellText::unknown};
    // `calls`: the functions that may count as printing where the body calls one.
    const auto prints = [&](const ShellText::Command& command,
                            const std::set<std::string, std::less<>>& calls) {
        if (command.pattern || command.arithmetic || command.outputRead) return false;
        for (const std::string& target : command.targets)
            if (target.find_first_of(open) != std::string::npos) return false;
        auto word = std::ranges::find_if_not(command.words, CommandWords::isShellKeyword);
        if (word == command.words.end()) return true;
        const auto after = command.words.end() - word - 1;
        if (*word == "echo") return true;
        if (*word == "printf") return after == 0 || word[1] != "-v";
        if (*word == "exit" || *word == "return" || *word == ":" || *word == "true") return after <= 1;
        return printing.contains(*word) || calls.contains(*word);
    };
    // The functions whose every command prints, a call of one of `calls` among them, but those
    // of a name also defined otherwise.
    const auto only = [&](const std::set<std::string, std::less<>>& calls) {
        std::vector<bool> whole(text.functions.size());
        for (size_t function = 0; function < text.functions.size(); ++function)
            whole[function] = text.functions[function].closed;
        for (const ShellText::Command& command : text.commands)
            if (command.function != ShellText::noFunction && !prints(command, calls))
                whole[command.function] = false;
        std::set<std::string, std::less<>> names;
        std::set<std::string, std::less<>> otherwise;
        for (size_t function = 0; function < text.functions.size(); ++function)
            (whole[function] ? names : otherwise).insert(text.functions[function].name);
        for (const std::string& name : otherwise) names.erase(name);
        return names;
    };
    // A function calling another that prints ("die" calling "error") prints too: from every
    // function, those calling one that does not are dropped until none is. Scripts chain a few;
    // past that, only those printing by themselves.
    constexpr int maximumChain = 8;
    std::set<std::string, std::less<>> names;
    for (const ShellText::Function& function : text.functions) names.insert(function.name);
    for (int round = 0; round < maximumChain; ++round) {
        std::set<std::string, std::less<>> next = only(names);
        if (next == names) return names;
        names = std::move(next);
    }
    return only({});
}

void CommandReading::set(const std::vector<std::string>& words, size_t at, Scope& scope) {
    // Its options ("-e", "+x", "-o pipefail") set nothing; "--", "-" or the first other word
    // starts the words it gives.
    std::optional<size_t> from;
    for (++at; at < words.size() && !from; ++at) {
        const std::string& word = words[at];
        if (word == "--" || word == "-")
            from = at + 1;
        else if (word == "-o" || word == "+o")
            ++at;
        else if (!word.starts_with('-') && !word.starts_with('+'))
            from = at;
    }
    if (!from) return;
    const std::vector<std::string> spliced = withArguments(words, *from, scope);
    const std::vector<std::vector<std::string>> given =
        argumentReadings(std::span(spliced).subspan(*from), scope, maximumArguments);
    const std::string nothing(1, WordExpansion::unknown);
    if (scope.positional.empty()) scope.positional.push_back({nothing});
    for (size_t number = 1; number <= given.size(); ++number) {
        if (number == scope.positional.size()) scope.positional.push_back({nothing});
        for (const std::string& reading : given[number - 1])
            WordExpansion::keep(scope.positional[number], reading);
    }
    for (size_t number = given.size() + 1; number < scope.positional.size(); ++number)
        WordExpansion::keep(scope.positional[number], nothing);
}

std::vector<std::string> CommandReading::withArguments(const std::vector<std::string>& words, size_t at,
                                                       const Scope& scope) {
    const auto& arguments = scope.positional;
    // One plain reading stands for itself; any other is left to be expanded where it is read.
    const auto argument = [&](size_t number) {
        if (number < arguments.size() && arguments[number].size() == 1) {
            const std::string& value = arguments[number].front();
            if (value.find_first_of("${") == std::string::npos && !value.starts_with('~')) return value;
        }
        return "${" + std::to_string(number) + "}";
    };
    std::vector<std::string> spliced(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(at));
    for (; at < words.size(); ++at) {
        if (isEveryArgument(words[at])) {
            for (size_t number = 1; number < arguments.size(); ++number) spliced.push_back(argument(number));
            // Given none, it stays a word naming nothing: in a function it holds the function's
            // arguments, and the word after it is no program of the script's.
            if (arguments.size() < 2) spliced.push_back("${1}");
        } else if (const std::optional<size_t> number = argumentNumber(words[at]);
                   number && *number < arguments.size()) {
            spliced.push_back(argument(*number));
        } else {
            spliced.push_back(words[at]);
        }
    }
    return spliced;
}

void CommandReading::start(const WordPlaces::Match& match, bool entrys) {
    if ((!scripts_.reading() || entrys) &&
        std::ranges::find(launch_.started, match.path) == launch_.started.end())
        launch_.started.push_back(match.path);
}

void CommandReading::choose(const WordPlaces::Match& match, bool entrys) {
    start(match, entrys);
    // The entry's program, a launcher, gives its place to the first program of the entry's words
    // it starts: the one the entry is for.
    if (launcher_ && (entrys || !scripts_.reading())) {
        launcher_ = false;
        launch_.program = match.path;
        launch_.named = match.named;
        return;
    }
    if (!choosing_ || launch_.program) return;
    launch_.program = match.path;
    launch_.named = match.named;
}

bool CommandReading::program(std::string_view word, const std::string& current, const Context& context,
                             Where where, std::span<const std::string> arguments,
                             std::optional<ScriptLanguage> interpreted) {
    NamedPlaces& places = words_.places();
    places.clearUnresolved();
    words_.readingProgram(true);
    const std::optional<WordPlaces::Match> match =
        consider(word, current, context, where == Where::runtimeFile);
    words_.readingProgram(false);
    if (where == Where::runtimeFile && runtimeFile_ == RuntimeFile::awaited) {
        runtimeFile_ = RuntimeFile::given;
        if (match) launch_.runtimeFile = match->path;
        // A runtime lying in the folder of the file it runs came with it: the file is the program.
        if (match && !launch_.program && !runtimePath_.empty() &&
            isStrictlyUnder(runtimePath_, unpackedWith(match->path, words_.home()))) {
            launch_.program = match->path;
            launch_.named = match->named;
        }
    } else if (where == Where::runtimeFile && runtimeFile_ == RuntimeFile::afterValueOption) {
        runtimeFile_ = RuntimeFile::awaited; // the option's value, not the file
    }
    if (!match) {
        // It may be a program whose file cannot be looked at: what it starts is unknown.
        if (places.unresolved()) launch_.markUnknown(EntryLaunches::Launch::Unread::silentPlace);
        return false;
    }
    // What a launcher runs may be a script or a jar of no mode of its own.
    const bool given = (where == Where::afterLauncher || where == Where::runtimeFile) && !match->executable;
    // A word the entry gave a script it runs, started there, is started by the entry: the script
    // is a launcher.
    const bool entrys = scripts_.reading() && given_.contains(match->path);
    const std::optional<std::string> before = launch_.program;
    if (given || (where == Where::shellScript && !match->executable))
        start(*match, entrys);
    else
        choose(*match, entrys);
    // Chosen as the entry's program just now: it may be a launcher.
    const bool chosen = launch_.program == match->path && before != launch_.program;
    // What a file read starts counts for the entry; the entry's program is the file.
    const bool wasChoosing = std::exchange(choosing_, false);
    if (where == Where::runtimeFile && interpreted) {
        scripts_.interprets(*match, *interpreted, current, context, *this);
    } else if (where != Where::runtimeFile && !given) {
        // The words after it are its arguments; the files of the entry's own command among them
        // stay the entry's to start.
        std::vector<std::vector<std::string>> readings;
        bool entrysWords = false;
        // A binary reads none of them as commands.
        if (!arguments.empty() &&
            words_.places().lookups().script(match->path).kind != ScriptFile::Kind::script)
            arguments = {};
        arguments = arguments.first(std::min(arguments.size(), maximumArguments));
        if (!scripts_.reading())
            for (const std::string& argument : arguments)
                if (const auto named = consider(argument, current, context)) {
                    given_.insert(named->path);
                    for (std::string& reading : WordExpansion::of(argument, *context.scope))
                        givenWords_.insert(std::move(reading));
                }
        readings = argumentReadings(arguments, *context.scope, maximumArguments);
        for (const std::vector<std::string>& argument : readings)
            entrysWords = entrysWords || std::ranges::any_of(argument, [&](const std::string& reading) {
                              return givenWords_.contains(reading);
                          });
        if (chosen) launcher_ = true;
        // A script runs in a process of its own: what it sets never comes back to its caller.
        Variables callers = variables_;
        scripts_.runs(*match, current, context, *this,
                      where == Where::shellScript ? std::optional(ScriptLanguage::shell) : std::nullopt,
                      std::move(readings), entrysWords);
        variables_ = std::move(callers);
    }
    // A script read is a launcher when it started a word of the entry's; a program that starts
    // its arguments waits for the next program word of its command.
    if (chosen) launcher_ = launch_.program == match->path && CommandWords::startsArguments(match->named);
    choosing_ = wasChoosing;
    return !given;
}

void CommandReading::command(const std::vector<std::string>& written, size_t at, std::string current,
                             const Context& context, const ShellText::Command* simple) {
    // A launcher chosen in this command and never given a program is the program.
    struct Launcher {
        bool& waiting;
        const bool before = waiting;
        ~Launcher() {
            if (!before) waiting = false;
        }
    } launcher{launcher_};
    // A script's arguments are the words it runs ("exec "$@"").
    std::vector<std::string> spliced;
    const bool takesArguments =
        !context.scope->positional.empty() &&
        std::any_of(written.begin() + static_cast<std::ptrdiff_t>(std::min(at, written.size())),
                    written.end(),
                    [](const std::string& word) { return isEveryArgument(word) || argumentNumber(word); });
    if (takesArguments) spliced = withArguments(written, at, *context.scope);
    const std::vector<std::string>& words = takesArguments ? spliced : written;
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
    // The language of the interpreter met, until the file it runs is given; its name; whether
    // the next word is the value of one of its options.
    std::optional<ScriptLanguage> interpreter;
    std::string interpreterName;
    bool interpreterValue = false;
    // The arguments of the shell's own `echo` or `printf` are only written out; not where their
    // output is read by another command, which may run it.
    const size_t first = at;
    bool printed = false;
    // The program met first, and the launcher met last that starts a later word: its options'
    // values still to come, and whether its subcommand is.
    std::string programName;
    std::string starter;
    size_t values = 0;
    bool subcommand = false;
    const auto startsLater = [&](const std::string& launcher) {
        starter = launcher;
        values = 0;
        subcommand = CommandWords::takesSubcommand(launcher);
    };
    for (; at < words.size(); ++at) {
        const std::string& word = words[at];
        if (position == Position::afterLauncher && values > 0) {
            --values;
            (void)consider(word, current, context);
            continue;
        }
        if (position == Position::afterLauncher && subcommand && !word.starts_with('-')) {
            subcommand = false;
            (void)consider(word, current, context);
            // A subcommand's own "record" starts the words after it (`perf sched record`).
            if (!CommandWords::subcommandStarts(starter, word) && at + 1 < words.size() &&
                CommandWords::subcommandStarts(starter, words[at + 1]))
                (void)consider(words[++at], current, context);
            else if (!CommandWords::subcommandStarts(starter, word))
                position = Position::arguments;
            continue;
        }
        if (position == Position::arguments && word.starts_with('-')) {
            // `su -c`: a command line the user's shell runs.
            const std::optional<size_t> line = CommandWords::shellCommandAt(programName, word);
            if (line && (*line != std::string::npos || at + 1 < words.size())) {
                const Scope scope = scopeFor(context, programName);
                shellText(*line != std::string::npos ? std::string_view(word).substr(*line)
                                                     : std::string_view(words[++at]),
                          current, Context{&scope, context.nesting, context.scripts});
                continue;
            }
        }
        if (position == Position::afterLauncher && !code.options.empty() &&
            CommandWords::isCodeOption(word, code) && at + 1 < words.size()) {
            // Inline code is read as a file of its language is (`inlineCode` knows only languages).
            inlineCode(words[++at], interpreterLanguage(interpreterName).value_or(ScriptLanguage::other),
                       current, context, simple != nullptr);
            position = Position::arguments;
            readsInput = false;
            continue;
        }
        // "-" in place of the file: the program comes from the input; later words are arguments.
        if (position == Position::afterLauncher && readsInput && word == "-") position = Position::arguments;
        if (position == Position::arguments || word.starts_with('-') || CommandWords::isAssignment(word)) {
            if (position != Position::arguments && CommandWords::isAssignment(word)) assign(word, context);
            if (runtimeFile_ == RuntimeFile::awaited && CommandWords::isValueOption(runtimeName_, word))
                runtimeFile_ = RuntimeFile::afterValueOption;
            if (position == Position::afterLauncher && interpreter &&
                CommandWords::isValueOption(interpreterName, word))
                interpreterValue = true;
            if (position == Position::afterLauncher && !starter.empty())
                values = CommandWords::optionValues(starter, word);
            words_.readingPrinted(printed);
            (void)consider(word, current, context);
            words_.readingPrinted(false);
            continue;
        }
        const std::string name = lastPathComponent(word);
        if (name == "env" || name == "exec" || name == "command" || CommandWords::isLauncher(name)) {
            starter.clear();
            subcommand = false;
            shellScript = false;
            runtime = false;
            interpreter.reset();
            interpreterValue = false;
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
                    const Scope scope = scopeFor(context, name);
                    shellText(*input, current, Context{&scope, context.nesting, context.scripts});
                } else if (inputElsewhere) {
                    launch_.markUnknown(EntryLaunches::Launch::Unread::programFromInput);
                }
                return;
            }
            at = *operand - 1;
            position = Position::afterLauncher;
            shellScript = true;
        } else if (name == "exec" || name == "command") {
            (void)consider(word, current, context);
            position = Position::command;
            // `exec`'s options: a login shell's "-l", an empty environment's "-c", and "-a NAME",
            // the name the program is given.
            while (at + 1 < words.size() && words[at + 1].size() > 1 && words[at + 1].starts_with('-') &&
                   words[at + 1].find_first_not_of("-cla", 1) == std::string::npos) {
                const std::string& option = words[++at];
                (void)consider(option, current, context);
                if (option == "--") break;
                if (name == "exec" && option.find('a') != std::string::npos && at + 1 < words.size())
                    (void)consider(words[++at], current, context);
            }
        } else if (CommandWords::isLauncher(name)) {
            const std::optional<WordPlaces::Match> found = consider(word, current, context);
            code = CommandWords::inlineCode(name);
            runtime = CommandWords::isRuntime(name);
            readsInput = !code.options.empty();
            if (runtime) interpreter = interpreterLanguage(name);
            interpreterName = name;
            if (!runtime && code.options.empty()) startsLater(name);
            // The runtime `Exec` starts first runs the file it is given: the row's program.
            if (runtime && position == Position::command && choosing_ && context.nesting == 0 &&
                !scripts_.reading() && !launch_.runtime) {
                launch_.runtime = word;
                runtimePath_ = found ? found->path : std::string();
                runtimeName_ = name;
                runtimeFile_ = RuntimeFile::awaited;
            }
            position = Position::afterLauncher;
        } else if (position == Position::command && (word == "." || word == "source") &&
                   at + 1 < words.size()) {
            // The shell reads the file itself: what it sets counts for what follows.
            source(words[++at], current, context);
            position = Position::arguments;
        } else if (position == Position::command && simple && !printersRedefined_ &&
                   printers_.contains(word) &&
                   std::all_of(
                       words.begin() + static_cast<std::ptrdiff_t>(first),
                       words.begin() + static_cast<std::ptrdiff_t>(at),
                       [](const std::string& before) { return CommandWords::isAssignment(before); })) {
            // A function of the text's that only prints: its words are a message, as echo's are.
            printed = !simple->outputRead;
            position = Position::arguments;
        } else if (position == Position::command) {
            const bool found =
                program(word, current, context, Where::first, std::span(words).subspan(at + 1));
            // awk reads its program as its code, from its words or the files they name.
            if (interpreterLanguage(name) == ScriptLanguage::awk)
                return awk(words, at + 1, current, context, simple != nullptr);
            const bool builtin =
                simple && (word == "echo" || word == "printf") &&
                std::all_of(words.begin() + static_cast<std::ptrdiff_t>(first),
                            words.begin() + static_cast<std::ptrdiff_t>(at),
                            [](const std::string& before) { return CommandWords::isAssignment(before); });
            printed = builtin && !simple->outputRead && !printersRedefined_;
            // `printf -v NAME` writes into the variable: what it holds cannot be told.
            if (builtin && word == "printf" && at + 2 < words.size() && words[at + 1] == "-v") {
                remember(words[at + 2], {std::string(1, WordExpansion::anything)});
                at += 2;
            }
            programName = name;
            position =
                found && CommandWords::startsArguments(name) ? Position::afterLauncher : Position::arguments;
            if (position == Position::afterLauncher) {
                startsLater(name);
                code = {};
                shellScript = runtime = readsInput = false;
                interpreter.reset();
            }
        } else {
            readsInput = false;
            // The interpreter's file is read as its code; later words are that code's arguments.
            std::optional<ScriptLanguage> interpreted;
            if (runtime && !std::exchange(interpreterValue, false))
                interpreted = std::exchange(interpreter, {});
            const bool found = program(word, current, context,
                                       shellScript ? Where::shellScript
                                       : runtime   ? Where::runtimeFile
                                                   : Where::afterLauncher,
                                       std::span(words).subspan(at + 1), interpreted);
            // The program a launcher starts reads its options as the first word of a command
            // does (`sudo su -c LINE`).
            if (found && !shellScript && !runtime) programName = name;
            if (found && !shellScript && !runtime && CommandWords::startsArguments(name)) {
                startsLater(name);
                code = {};
                readsInput = false;
                interpreter.reset();
            } else if (found || shellScript) {
                position = Position::arguments;
            }
        }
    }
    // An interpreter reading its program from a here-document reads it as its code; from a pipe
    // or a file, what it starts cannot be told.
    if (readsInput && input && interpreter)
        scripts_.code(*input, *interpreter, current, words_);
    else if (readsInput && (input || inputElsewhere))
        launch_.markUnknown(EntryLaunches::Launch::Unread::programFromInput);
}

size_t CommandReading::env(const std::vector<std::string>& words, size_t at, std::string& current,
                           const Context& context) {
    for (; at < words.size(); ++at) {
        const std::string& word = words[at];
        if (word == "--") return at + 1;
        if ((word == "-C" || word == "--chdir") && at + 1 < words.size()) {
            current = words_.folder(words[++at], current, *context.scope);
        } else if (word.starts_with("--chdir=")) {
            current = words_.folder(std::string_view(word).substr(8), current, *context.scope);
        } else if (word.starts_with("-C") && word.size() > 2) {
            current = words_.folder(std::string_view(word).substr(2), current, *context.scope);
        } else if (word == "-u" || word == "--unset") {
            ++at;
        } else if (word == "-S" || word.starts_with("--split-string") || word.starts_with("-S")) {
            std::string_view text = word;
            if (word == "-S" || word == "--split-string")
                text = at + 1 < words.size() ? std::string_view(words[++at]) : std::string_view();
            else
                text.remove_prefix(text.starts_with("-S") ? 2 : text.find('=') + 1);
            shellText(text, current, context);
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

std::optional<size_t> CommandReading::shell(const std::vector<std::string>& words, size_t at,
                                            const std::string& current, const Context& context) {
    const std::string name = lastPathComponent(words[at - 1]);
    ShellStartup::Kind kind;
    bool fromInput = false;
    for (; at < words.size() && (words[at].starts_with('-') || words[at].starts_with('+')); ++at) {
        const std::string& option = words[at];
        if (option == "--") {
            ++at;
            break;
        }
        ShellStartup::note(option, kind);
        if (option.starts_with('-') && !option.starts_with("--") && option.find('s') != std::string::npos &&
            option.find('c') == std::string::npos)
            fromInput = true;
        if (option == "-o" || option == "+o") {
            ++at;
        } else if (!option.starts_with("--") && option.find('c') != std::string::npos) {
            Scope scope = scopeFor(context, name);
            for (size_t i = at + 2; i < words.size(); ++i) (void)consider(words[i], current, context);
            if (at + 2 < words.size())
                scope.positional = argumentReadings(std::span(words).subspan(at + 2), *context.scope, 10);
            startup(name, kind, current, context);
            if (at + 1 < words.size())
                shellText(words[at + 1], current, Context{&scope, context.nesting, context.scripts});
            return std::nullopt;
        }
    }
    startup(name, kind, current, context);
    if (!fromInput) return at;
    // `-s`: the words left are the arguments of what it reads.
    for (; at < words.size(); ++at) (void)consider(words[at], current, context);
    return at;
}

void CommandReading::startup(std::string_view shell, ShellStartup::Kind kind, const std::string& current,
                             const Context& context) {
    if (words_.home().empty()) return;
    NamedPlaces& places = words_.places();
    for (const ShellStartup::File& file : ShellStartup::files(shell, kind)) {
        // Where the variable names it, as the shell expands it when it starts: what an earlier
        // file set counts; a value that cannot be told is passed over.
        std::vector<std::string> paths;
        if (!file.variable.empty())
            for (const std::string& value : WordExpansion::of("$" + file.variable, *context.scope)) {
                const std::string place = words_.tilde(value);
                if (place.starts_with('/') && place.find(WordExpansion::unknown) == std::string::npos &&
                    place.find(WordExpansion::anything) == std::string::npos)
                    paths.push_back(file.name.empty() ? place : joinedPath(place, file.name));
            }
        if (paths.empty() && !file.name.empty())
            paths.push_back(joinedPath(joinedPath(words_.home(), file.fallback), file.name));
        for (const std::string& path : paths) {
            const std::vector<std::string> matches = OpenWords::isPattern(file.name)
                                                         ? words_.patternMatches(path)
                                                         : std::vector<std::string>{path};
            for (const std::string& match : matches) {
                places.clearUnresolved();
                readsShellFile(places.candidate(match, false), current, context);
            }
        }
    }
}

void CommandReading::source(std::string_view word, const std::string& current, const Context& context) {
    words_.places().clearUnresolved();
    readsShellFile(consider(word, current, context), current, context);
}

void CommandReading::readsShellFile(const std::optional<NamedPlaces::Match>& match,
                                    const std::string& current, const Context& context) {
    if (!match) {
        // A file whose place cannot be told may set anything.
        if (words_.places().unresolved()) launch_.markUnknown(EntryLaunches::Launch::Unread::silentPlace);
        return;
    }
    // What it starts is the shell's own doing, never the entry's program.
    const bool wasChoosing = std::exchange(choosing_, false);
    scripts_.runs(*match, current, context, *this, ScriptLanguage::shell);
    choosing_ = wasChoosing;
}

void CommandReading::interpreterLine(std::string_view text, const std::string& current,
                                     const Context& context) {
    if (!text.starts_with("#!")) return;
    std::vector<std::string> words;
    const std::string_view line = text.substr(2, text.find('\n') - 2);
    for (const ShellText::Command& simple : ShellText::parse(line).commands)
        words.insert(words.end(), simple.words.begin(), simple.words.end());
    command(words, 0, current, Context{context.scope, context.nesting + 1, context.scripts});
}

void CommandReading::shellText(std::string_view text, std::string current, const Context& context) {
    interpreterLine(text, current, context);
    printersRedefined_ = printersRedefined_ || redefinesPrinter(text);
    const ShellText parsed = ShellText::parse(text);
    // A function this text defines otherwise than printing no longer prints in the text that
    // read it (a file it sources), whatever that text defined first.
    struct Printers {
        std::set<std::string, std::less<>>& held;
        std::set<std::string, std::less<>> outer;
        const ShellText& text;
        ~Printers() {
            for (const ShellText::Function& function : text.functions)
                if (!held.contains(function.name)) outer.erase(function.name);
            held = std::move(outer);
        }
    } kept{printers_, std::exchange(printers_, printers(parsed)), parsed};
    Scope scope = *context.scope;
    scope.text = &parsed;
    scope.folder = &current;
    const Context inner{&scope, context.nesting + 1, context.scripts};
    for (const ShellText::Command& simple : parsed.commands) {
        if (simple.pattern || simple.arithmetic) continue;
        for (const std::string& target : simple.targets) (void)consider(target, current, inner);
        if (context.nesting >= maximumNesting) {
            for (const std::string& word : simple.words) (void)consider(word, current, inner);
            continue;
        }
        size_t at = 0;
        while (at < simple.words.size() && CommandWords::isShellKeyword(simple.words[at])) ++at;
        if (at > 0 && at < simple.words.size() &&
            (simple.words[at - 1] == "for" || simple.words[at - 1] == "select")) {
            loop(simple.words, at, current, inner);
            continue;
        }
        if (at > 0 && simple.words[at - 1] == "case") {
            // `case WORD in`: the word is matched, never run.
            for (size_t i = at; i < simple.words.size(); ++i) (void)consider(simple.words[i], current, inner);
            continue;
        }
        if (at < simple.words.size() && simple.words[at] == "shift") {
            shift(simple.words, at, scope);
            continue;
        }
        if (at < simple.words.size() && simple.words[at] == "set") {
            set(simple.words, at, scope);
            for (size_t i = at + 1; i < simple.words.size(); ++i)
                (void)consider(simple.words[i], current, inner);
            continue;
        }
        if (at < simple.words.size() && simple.words[at] == "read") {
            // What it reads may be anything.
            for (size_t i = at + 1; i < simple.words.size(); ++i) {
                const std::string& word = simple.words[i];
                if (word.starts_with('-')) {
                    // Its options taking a value: a prompt, a delimiter, a count, a time-out, a descriptor.
                    if (word.size() == 2 &&
                        std::string_view("pdntuN").find(word[1]) != std::string_view::npos)
                        ++i;
                    continue;
                }
                if (CommandWords::isAssignment(word + "="))
                    remember(word, {std::string(1, WordExpansion::anything)});
            }
            continue;
        }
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
                current = words_.folder(simple.words[argument], current, *inner.scope);
            else if (argument == simple.words.size() && !words_.home().empty())
                current = words_.folder(words_.home(), current, *inner.scope);
            for (size_t i = argument + 1; i < simple.words.size(); ++i)
                (void)consider(simple.words[i], current, inner);
            continue;
        }
        command(simple.words, at, current, inner, &simple);
    }
}

} // namespace pelx
