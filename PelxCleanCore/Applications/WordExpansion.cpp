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

    /// `${…}`: a name or a number, maybe followed by a default, tried both.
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
        if (rest.starts_with(':')) rest.remove_prefix(1);
        if (rest.starts_with('-') || rest.starts_with('=') || rest.starts_with('+')) {
            if (depth >= maximumDepth) return anyValue();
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
        const std::vector<size_t>& own = scope_.text->substitutions[*index];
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
        return anyValue();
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
