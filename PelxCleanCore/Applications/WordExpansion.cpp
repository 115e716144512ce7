#include "Applications/WordExpansion.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "Platform/Files/PathComponents.h"

namespace pelx {
namespace {

// Defaults inside defaults and substitutions inside substitutions: real words nest a few deep.
constexpr int maximumDepth = 16;

bool isNameStart(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// `digits` as a number; nothing when it is empty, holds anything else or is too large.
std::optional<size_t> number(std::string_view digits) {
    size_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

const std::vector<std::string>& unknownValue() {
    static const std::vector<std::string> value{std::string(1, WordExpansion::unknown)};
    return value;
}

/// True when `value` is not empty whatever its unknown parts hold: it has a character of its own.
bool neverEmpty(const std::string& value) {
    return std::ranges::any_of(
        value, [](char c) { return c != WordExpansion::anything && c != WordExpansion::unknown; });
}

/// True when `value` holds no part that cannot be told.
bool told(std::string_view value) {
    return std::ranges::none_of(
        value, [](char c) { return c == WordExpansion::anything || c == WordExpansion::unknown; });
}

const std::vector<std::string>& anyValue() {
    static const std::vector<std::string> value{std::string(1, WordExpansion::anything)};
    return value;
}

/// The positions of the top-level commas of the braces opening at `open` in `text`, and the
/// position of the brace closing them; nothing when they hold no comma or do not close.
std::optional<std::pair<std::vector<size_t>, size_t>> braceList(std::string_view text, size_t open) {
    std::vector<size_t> commas;
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ShellText::mark) {
            // A substitution is one part of its alternative, whatever it holds.
            const size_t end = text.find(ShellText::markEnd, i);
            if (end == std::string_view::npos) return std::nullopt;
            i = end;
        } else if (c == '$' && i + 1 < text.size() && text[i + 1] == '{') {
            ++depth; // "${…}" is a variable, its braces none of the list's
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            if (commas.empty()) return std::nullopt;
            return std::pair{std::move(commas), i};
        } else if (c == ',' && depth == 1) {
            commas.push_back(i);
        }
    }
    return std::nullopt;
}

class Expander {
public:
    explicit Expander(const WordExpansion::Scope& scope) : scope_(scope) {}

    std::vector<std::string> word(std::string_view text, int depth) {
        std::vector<std::string> readings{std::string()};
        const auto append = [&](std::string_view part) {
            for (std::string& reading : readings) add(reading, part);
        };
        const auto combine = [&](const std::vector<std::string>& values) {
            const std::vector<std::string>& parts = values.empty() ? unknownValue() : values;
            std::vector<std::string> combined;
            for (const std::string& reading : readings)
                for (const std::string& value : parts) {
                    std::string next = reading;
                    add(next, value);
                    WordExpansion::keep(combined, std::move(next));
                }
            readings = std::move(combined);
        };
        for (size_t i = 0; i < text.size(); ++i) {
            if (scope_.work) ++*scope_.work;
            const char c = text[i];
            if (c == '~' && i == 0 && (text.size() == 1 || text[1] == '/') && !scope_.home.empty()) {
                append(scope_.home);
            } else if (c == ShellText::mark) {
                const size_t end = text.find(ShellText::markEnd, i);
                if (end == std::string_view::npos) {
                    // No word of `ShellText` holds half a mark: what follows cannot be told.
                    combine({});
                    break;
                }
                combine(substitution(text.substr(i + 1, end - i - 1), depth));
                i = end;
            } else if (c == '{' && scope_.braces && depth < maximumDepth) {
                const auto list = braceList(text, i);
                if (!list) {
                    append("{");
                    continue;
                }
                // Each alternative with the rest of the word, as the shell expands them first.
                const auto& [commas, close] = *list;
                std::vector<std::string> alternatives;
                size_t from = i + 1;
                for (size_t at = 0; at <= commas.size(); ++at) {
                    const size_t to = at < commas.size() ? commas[at] : close;
                    for (std::string& value : word(text.substr(from, to - from), depth + 1))
                        WordExpansion::keep(alternatives, std::move(value));
                    from = to + 1;
                }
                combine(alternatives);
                i = close;
            } else if (c == '$' && i + 1 < text.size()) {
                const char next = text[i + 1];
                if (next == '{') {
                    size_t end = i + 2;
                    for (int open = 1; end < text.size(); ++end) {
                        if (text[end] == '{') ++open;
                        if (text[end] == '}' && --open == 0) break;
                    }
                    combine(braced(text.substr(i + 2, end - i - 2), depth));
                    i = std::min(end, text.size());
                } else if (isDigit(next)) {
                    combine(positional(static_cast<size_t>(next - '0')));
                    ++i;
                } else if (isNameStart(next)) {
                    size_t end = i + 1;
                    while (end < text.size() && (isNameStart(text[end]) || isDigit(text[end]))) ++end;
                    combine(variable(text.substr(i + 1, end - i - 1)));
                    i = end - 1;
                } else if (std::string_view("@*#?$!-").find(next) != std::string_view::npos) {
                    // The arguments are read as the words that give them; the others are no paths.
                    combine({});
                    ++i;
                } else {
                    append("$");
                }
            } else {
                append(std::string_view(&text[i], 1));
            }
        }
        return readings;
    }

private:
    static void add(std::string& reading, std::string_view part) {
        if (reading.size() >= WordExpansion::maximumLength) return;
        if (reading.size() + part.size() > WordExpansion::maximumLength) {
            reading += WordExpansion::anything;
            return;
        }
        reading += part;
    }

    std::vector<std::string> positional(std::optional<size_t> index) const {
        return index && *index < scope_.positional.size() ? scope_.positional[*index]
                                                          : std::vector<std::string>{};
    }

    std::vector<std::string> variable(std::string_view name) const {
        if (scope_.variables)
            if (const auto known = scope_.variables->find(name); known != scope_.variables->end())
                return known->second;
        return outside(name);
    }

    /// `name`'s value where no script set it: the home, the user, the folder, the session's.
    std::vector<std::string> outside(std::string_view name) const {
        if (name == "HOME" && !scope_.home.empty()) return {scope_.home};
        if (name == "USER" && !scope_.user.empty()) return {scope_.user};
        if (name == "PWD")
            return scope_.folder && !scope_.folder->empty() ? std::vector{*scope_.folder} : anyValue();
        if (scope_.session)
            if (const auto known = scope_.session->find(name); known != scope_.session->end())
                return known->second;
        // Set nowhere: the shell makes it empty.
        return {std::string()};
    }

    /// `${…}`: a name or a number, maybe followed by a default, tried where the value may be empty.
    std::vector<std::string> braced(std::string_view inner, int depth) {
        // "${#NAME}": a length, no path.
        if (inner.starts_with('#')) return {};
        size_t end = 0;
        while (end < inner.size() && (isNameStart(inner[end]) || isDigit(inner[end]))) ++end;
        const std::string_view name = inner.substr(0, end);
        const bool numbered = !name.empty() && std::ranges::all_of(name, isDigit);
        std::vector<std::string> values;
        if (!name.empty()) values = numbered ? positional(number(name)) : variable(name);
        std::string_view rest = inner.substr(end);
        if (rest.empty()) return values;
        const bool colon = rest.starts_with(':');
        if (colon) rest.remove_prefix(1);
        if (rest.starts_with('-') || rest.starts_with('=') || rest.starts_with('+')) {
            if (depth >= maximumDepth) return anyValue();
            // ":-" and ":=" stand in only for an empty value: a named variable's known values keep
            // theirs, its value from before the script set it kept too (a branch may skip the
            // assignment). Arguments and "+" keep every reading.
            if (colon && !numbered && !name.empty() && !rest.starts_with('+')) {
                if (scope_.variables && scope_.variables->contains(name))
                    for (std::string& before : outside(name)) WordExpansion::keep(values, std::move(before));
                const bool mayBeEmpty = values.empty() || !std::ranges::all_of(values, neverEmpty);
                std::erase_if(values, [](const std::string& value) { return value.empty(); });
                if (!mayBeEmpty) return values;
            }
            for (std::string& value : word(rest.substr(1), depth + 1))
                WordExpansion::keep(values, std::move(value));
            return values;
        }
        // "${0%/*}": the folder it lies in; any other change of the value is not told.
        if (rest == "%/*" || rest == "%%/*") {
            for (std::string& value : values) value = parentPath(value);
            return values;
        }
        return numbered || name.empty() ? std::vector<std::string>{} : anyValue();
    }

    /// A substitution's output, where reading its commands tells it; else anything.
    std::vector<std::string> substitution(std::string_view digits, int depth) {
        const std::optional<size_t> index = number(digits);
        if (!scope_.text || !index || *index >= scope_.text->substitutions.size()) return {};
        if (depth >= maximumDepth) return anyValue();
        // A command of no words that reads nothing (the end of a subshell's parentheses and its
        // redirections) prints nothing.
        std::vector<size_t> own;
        for (const size_t position : scope_.text->substitutions[*index]) {
            const ShellText::Command& command = scope_.text->commands[position];
            if (!command.words.empty() || command.input || command.inputElsewhere) own.push_back(position);
        }
        const auto words = [&](size_t position) -> const std::vector<std::string>& {
            return scope_.text->commands[position].words;
        };
        const auto lastArgument = [](const std::vector<std::string>& command) -> const std::string* {
            for (size_t i = command.size(); i-- > 1;)
                if (!command[i].starts_with('-')) return &command[i];
            return nullptr;
        };
        if (own.size() == 1) {
            const std::vector<std::string>& command = words(own[0]);
            if (command.empty()) return anyValue();
            const std::string name = lastPathComponent(command.front());
            if (name == "pwd" && scope_.folder && !scope_.folder->empty()) return {*scope_.folder};
            if ((name == "whoami" || (name == "id" && command.size() == 2 && command[1] == "-un")) &&
                !scope_.user.empty())
                return {scope_.user};
            if (name == "basename") return basename(command, depth);
            if (name == "mktemp") return mktemp(command, depth);
            const std::string* argument = lastArgument(command);
            std::vector<std::string> values;
            if (argument && name == "dirname") {
                values = word(*argument, depth + 1);
                for (std::string& value : values) value = parentPath(value);
                return values;
            }
            if (argument &&
                (name == "realpath" || name == "readlink" || (name == "echo" && command.size() == 2)))
                return word(*argument, depth + 1);
            return anyValue();
        }
        // "$(cd "$(dirname "$0")" && pwd)": the folder it changed into.
        if (own.size() == 2 && words(own[0]).size() == 2 && words(own[0]).front() == "cd" &&
            !words(own[1]).empty() && words(own[1]).front() == "pwd")
            return word(words(own[0])[1], depth + 1);
        // "$(echo "$1" | sed 's/[-_a-zA-Z0-9]*=//')": a part of the word cut out. Of a word that
        // names nothing (an argument not given) nothing is left to name; of any other, the cut
        // cannot be told.
        if (own.size() == 2 && words(own[0]).size() == 2 && words(own[0]).front() == "echo" &&
            cutsOut(words(own[1]))) {
            std::vector<std::string> values = word(words(own[0])[1], depth + 1);
            for (std::string& value : values)
                if (!std::ranges::all_of(value, [](char c) { return c == WordExpansion::unknown; }))
                    value = std::string(1, WordExpansion::anything);
            return values;
        }
        return anyValue();
    }

    /// True when `command` is sed running one substitution that replaces what it matches with
    /// nothing: `sed [-e] 's/RE//FLAGS'`.
    static bool cutsOut(const std::vector<std::string>& command) {
        if (command.empty() || lastPathComponent(command.front()) != "sed") return false;
        const size_t at = command.size() == 3 && command[1] == "-e" ? 2 : 1;
        if (command.size() != at + 1) return false;
        const std::string_view script = command[at];
        if (script.size() < 4 || script[0] != 's' || script[1] == '\\' || script[1] == '\n') return false;
        const char delimiter = script[1];
        size_t end = 2;
        while (end < script.size() && script[end] != delimiter) end += script[end] == '\\' ? 2 : 1;
        return end + 1 < script.size() && script[end + 1] == delimiter &&
               script.find_first_not_of("gpI", end + 2) == std::string_view::npos;
    }

    /// `basename NAME [SUFFIX]`: each reading of NAME's last part, without SUFFIX; anything when
    /// the command is another form or its suffix cannot be told.
    std::vector<std::string> basename(const std::vector<std::string>& command, int depth) {
        const size_t first = command.size() > 1 && command[1] == "--" ? 2 : 1;
        const std::vector<std::string_view> operands(command.begin() + static_cast<std::ptrdiff_t>(first),
                                                     command.end());
        if (operands.empty() || operands.size() > 2 || operands.front().starts_with('-')) return anyValue();
        std::string suffix;
        if (operands.size() == 2) {
            const std::vector<std::string> suffixes = word(operands[1], depth + 1);
            if (suffixes.size() != 1 || !told(suffixes.front())) return anyValue();
            suffix = suffixes.front();
        }
        std::vector<std::string> values;
        for (const std::string& reading : word(operands.front(), depth + 1)) {
            std::string last = lastPathComponent(reading);
            // A part that may be anything may hold a "/": only what follows it is sure.
            if (const size_t open = last.rfind(WordExpansion::anything); open != std::string::npos)
                last.erase(0, open);
            if (!suffix.empty() && last.size() > suffix.size() && last.ends_with(suffix))
                last.resize(last.size() - suffix.size());
            WordExpansion::keep(values, std::move(last));
        }
        return values;
    }

    /// The readings of the first of `candidates` (each a word, or nothing) that may not be empty,
    /// with those of the next where one of its readings may be; `last` when all may be.
    std::vector<std::string> firstSet(std::initializer_list<std::optional<std::string_view>> candidates,
                                      std::string_view last, int depth) {
        std::vector<std::string> values;
        for (const std::optional<std::string_view>& candidate : candidates) {
            if (!candidate) continue;
            const std::vector<std::string> readings = word(*candidate, depth + 1);
            for (const std::string& reading : readings)
                if (!reading.empty()) WordExpansion::keep(values, reading);
            if (!readings.empty() && std::ranges::all_of(readings, neverEmpty)) return values;
        }
        WordExpansion::keep(values, std::string(last));
        return values;
    }

    /// What `mktemp` prints: its template with the run of "X" it ends with made anything, in the
    /// folder it is made in (`-p`, `--tmpdir`, `-t`: that folder, `$TMPDIR` or "/tmp", in the
    /// order GNU mktemp takes them; else where the command runs). Anything for a form not read.
    std::vector<std::string> mktemp(const std::vector<std::string>& command, int depth) {
        bool inFolder = false;
        bool fromEnvironment = false; // `-t`: $TMPDIR before the folder given
        std::optional<std::string_view> folder;
        std::optional<std::string_view> pattern;
        for (size_t i = 1; i < command.size(); ++i) {
            const std::string_view option = command[i];
            if (option == "--directory" || option == "--dry-run" || option == "--quiet") continue;
            if (option == "--tmpdir" || option.starts_with("--tmpdir=")) {
                inFolder = true;
                if (option.size() > 9) folder = option.substr(9);
            } else if (option.starts_with("--suffix")) {
                if (option == "--suffix") ++i;
            } else if (option.size() > 1 && option.starts_with('-') && !option.starts_with("--")) {
                for (size_t letter = 1; letter < option.size(); ++letter) {
                    const char c = option[letter];
                    if (c == 't') {
                        inFolder = fromEnvironment = true;
                    } else if (c == 'p') {
                        inFolder = true;
                        if (letter + 1 < option.size())
                            folder = option.substr(letter + 1);
                        else if (i + 1 < command.size())
                            folder = command[++i];
                        break;
                    } else if (c != 'd' && c != 'q' && c != 'u') {
                        return anyValue();
                    }
                }
            } else if (!pattern && !option.starts_with('-')) {
                pattern = option;
            } else {
                return anyValue();
            }
        }
        if (!pattern) inFolder = true;
        std::vector<std::string> folders{std::string()};
        if (inFolder)
            folders = fromEnvironment ? firstSet({"${TMPDIR}", folder}, "/tmp", depth)
                                      : firstSet({folder, "${TMPDIR}"}, "/tmp", depth);
        std::vector<std::string> values;
        for (const std::string& name : word(pattern.value_or("tmp.XXXXXXXXXX"), depth + 1))
            for (const std::string& in : folders) {
                std::string path = in.empty() ? name : joinedPath(in, name);
                if (!path.starts_with('/'))
                    path = scope_.folder && !scope_.folder->empty() ? joinedPath(*scope_.folder, path)
                                                                    : WordExpansion::anything + ("/" + path);
                size_t run = path.rfind("XXX");
                if (run == std::string::npos) run = path.size();
                while (run > 0 && path[run - 1] == 'X') --run;
                path.resize(run);
                path += WordExpansion::anything;
                WordExpansion::keep(values, std::move(path));
            }
        return values;
    }

    const WordExpansion::Scope& scope_;
};

} // namespace

std::vector<std::string> WordExpansion::of(std::string_view word, const Scope& scope) {
    return Expander(scope).word(word, 0);
}

std::string_view WordExpansion::fixedStart(std::string_view reading) {
    return reading.substr(0, reading.find(anything));
}

void WordExpansion::keep(std::vector<std::string>& values, std::string value) {
    if (std::ranges::find(values, value) != values.end()) return;
    if (values.size() < maximumReadings) {
        values.push_back(std::move(value));
        return;
    }
    // Joined to the one it shares the longest start with, so that the start stays as long as it can.
    const std::string_view fixed = fixedStart(value);
    const auto shared = [&](const std::string& kept) {
        const std::string_view start = fixedStart(kept);
        return static_cast<size_t>(std::ranges::mismatch(start, fixed).in1 - start.begin());
    };
    std::string& joined = *std::ranges::max_element(values, {}, shared);
    joined.resize(shared(joined));
    joined += anything;
}

} // namespace pelx
