/*
 * Turns the text of a systemd unit into desktop entries, one for each command on its `Exec` lines.
 * `of` collects the environment, search path, working folder and commands in one pass and builds
 * the entries only afterwards, so a setting written below a command still applies to it. Command
 * and `Environment=` values are split into words before specifiers are replaced, so a home folder
 * with a blank in it stays within one word. `environmentFiles` lists the files a unit names, and
 * `environmentOf` turns the text of such a file into assignments of the form `of` takes in
 * `given.environment`.
 */
#include "Applications/UnitCommands.h"

#include <optional>

#include "Applications/CommandWords.h"
#include "Base/Trimmed.h"

namespace pelx::UnitCommands {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Gives -1 for anything but a hex digit, so callers test for `>= 0` before they combine two
// digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The character the C escape at `text[at]` (past the backslash) stands for; `at` left on its last
/// character. Unicode escapes are kept as written: no path a reading follows needs them.
std::string unescaped(std::string_view text, size_t& at) {
    const char c = text[at];
    switch (c) {
    case 'a':
        return "\a";
    case 'b':
        return "\b";
    case 'f':
        return "\f";
    case 'n':
        return "\n";
    case 'r':
        return "\r";
    case 't':
        return "\t";
    case 'v':
        return "\v";
    case 's':
        return " ";
    case 'x':
        // Both digits must be there before `at` moves. `\x41` gives 4 * 16 + 1 = 65, "A"; `at`
        // then stands on the second digit, and the caller's loop steps past it.
        if (at + 2 < text.size() && hexValue(text[at + 1]) >= 0 && hexValue(text[at + 2]) >= 0) {
            at += 2;
            return std::string(1, static_cast<char>(hexValue(text[at - 1]) * 16 + hexValue(text[at])));
        }
        // An incomplete escape stays as written. `at` has not moved off the "x", so what follows
        // is read as ordinary text.
        return "\\x";
    default:
        // An octal escape needs exactly three digits: `\101` gives 64 + 0 + 1 = 65, "A".
        if (c >= '0' && c <= '7' && at + 2 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '7' &&
            text[at + 2] >= '0' && text[at + 2] <= '7') {
            at += 2;
            return std::string(
                1, static_cast<char>((c - '0') * 64 + (text[at - 1] - '0') * 8 + (text[at] - '0')));
        }
        return std::string(1, c);
    }
}

/// The words of a unit's value as systemd splits them: blanks separate, double and single quotes
/// group, a backslash starts a C escape. A quote left open ends with the text.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // Tells an empty word from no word: an opening quote sets it, so `""` yields an empty
    // argument, while a run of blanks yields nothing.
    bool inWord = false;
    char quote = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // A closing quote ends the grouping, not the word: `a"b c"d` is the single word `ab cd`.
        // The other kind of quote inside is an ordinary character.
        if (quote && c == quote) {
            quote = 0;
        } else if (!quote && isBlank(c)) {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has no specified content, so it is cleared before the next word
            // is gathered.
            word.clear();
            inWord = false;
        } else if (!quote && (c == '"' || c == '\'')) {
            quote = c;
            inWord = true;
        } else if (c == '\\' && at + 1 < text.size()) {
            word += unescaped(text, ++at);
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

/// `instance` with its "\xNN" escapes read, as systemd unescapes a unit name's part.
std::string unescapedInstance(std::string_view instance) {
    std::string out;
    for (size_t at = 0; at < instance.size(); ++at) {
        // The bound makes sure that all four characters are there: `a\x2db` becomes `a-b`, and a
        // cut-off `\x2` is copied as it stands.
        if (instance[at] == '\\' && at + 3 < instance.size() && instance[at + 1] == 'x' &&
            hexValue(instance[at + 2]) >= 0 && hexValue(instance[at + 3]) >= 0) {
            out += static_cast<char>(hexValue(instance[at + 2]) * 16 + hexValue(instance[at + 3]));
            at += 3;
        } else {
            out += instance[at];
        }
    }
    return out;
}

/// `word` with the specifiers of `user` and of `instance` replaced; any other kept as written.
std::string specified(std::string_view word, const User& user, std::string_view instance = {}) {
    std::string out;
    for (size_t at = 0; at < word.size(); ++at) {
        // A "%" that ends the word has no letter after it and is kept.
        if (word[at] != '%' || at + 1 == word.size()) {
            out += word[at];
            continue;
        }
        switch (word[++at]) {
        case 'h':
            out += user.home;
            break;
        case 'u':
            out += user.name;
            break;
        case 'U':
            out += user.id;
            break;
        case '%':
            // The pair is consumed together, so `%%h` gives the text `%h` and not the home.
            out += '%';
            break;
        case 'i':
        case 'I':
            // Without an instance there is nothing to put in, and the specifier falls through to
            // be kept as written.
            if (!instance.empty()) {
                out += word[at] == 'i' ? std::string(instance) : unescapedInstance(instance);
                break;
            }
            [[fallthrough]];
        default:
            out += '%';
            out += word[at];
        }
    }
    return out;
}

/// The unit's lines, each continued line joined to the next as systemd joins them.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::string pending;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        // A comment between continued lines is left out, as systemd does.
        if (!pending.empty() && (line.starts_with('#') || line.starts_with(';'))) continue;
        if (line.ends_with('\\')) {
            // The backslash becomes a blank, so `ExecStart=/bin/a\` followed by `-b` reads as
            // `/bin/a -b` and not as one word.
            pending.append(line.substr(0, line.size() - 1)).push_back(' ');
            continue;
        }
        lines.push_back(pending + std::string(line));
        pending.clear();
    }
    // A text that ends on a continued line still yields what was gathered.
    if (!pending.empty()) lines.push_back(std::move(pending));
    return lines;
}

} // namespace

std::vector<DesktopEntry> of(std::string_view text, const User& user, const Given& given) {
    std::vector<std::string> assignments; // `env`'s, before each command
    std::optional<std::string> folder;
    std::optional<std::string> path; // `ExecSearchPath=`'s
    std::vector<std::vector<std::string>> commands;
    for (const std::string& line : linesOf(text)) {
        if (line.empty() || line.starts_with('#') || line.starts_with(';') || line.starts_with('[')) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string_view key = trimmed(std::string_view(line).substr(0, equals));
        std::string_view value = trimmed(std::string_view(line).substr(equals + 1));
        if (key == "Environment") {
            for (const std::string& word : wordsOf(value))
                if (word.find('=') != std::string::npos)
                    assignments.push_back(specified(word, user, given.instance));
        } else if (key == "ExecSearchPath") {
            // Has to be tested ahead of the `Exec` branch below: this key starts with `Exec` too
            // and would be taken for a command.
            path = "PATH=" + specified(value, user, given.instance);
        } else if (key == "WorkingDirectory") {
            // The "-" only tells systemd to tolerate a missing folder; it is no part of the path.
            if (value.starts_with('-')) value.remove_prefix(1);
            std::string place = specified(value, user, given.instance);
            // With the home `/home/u`, `~/a` becomes `/home/u/a` and `~` alone the home itself.
            // `~name` is left as it is.
            if (place == "~" || place.starts_with("~/")) place = user.home + place.substr(1);
            if (!place.empty()) folder = std::move(place);
        } else if (key.starts_with("Exec")) {
            // Several prefixes may stand together, so they are stripped until another character
            // comes: `-+/bin/a` leaves `/bin/a`. They change how systemd runs the command, not
            // which program it names.
            while (!value.empty() && std::string_view("-@:+!").find(value.front()) != std::string_view::npos)
                value.remove_prefix(1);
            std::vector<std::string> command;
            for (const std::string& word : wordsOf(value)) {
                if (word == ";") {
                    // One line may hold several commands: `/bin/a x ; /bin/b` gives `/bin/a x` and
                    // `/bin/b`. The test for an empty command covers a separator at the start or
                    // two in a row.
                    if (!command.empty()) commands.push_back(std::move(command));
                    command.clear();
                    continue;
                }
                command.push_back(specified(word, user, given.instance));
            }
            if (!command.empty()) commands.push_back(std::move(command));
        }
    }
    // The environment files override `Environment=`; the search path comes last.
    assignments.insert(assignments.end(), given.environment.begin(), given.environment.end());
    // `env` applies its assignments in order and the last one for a name wins, so this `PATH=`
    // outranks those before it.
    if (path) assignments.push_back(std::move(*path));
    std::vector<DesktopEntry> entries;
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> words;
        // `env` is put in front only when there is something to set: with `A=1`, `/bin/a` becomes
        // `env A=1 /bin/a`; otherwise the command keeps its own first word.
        if (!assignments.empty()) {
            words.emplace_back("env");
            words.insert(words.end(), assignments.begin(), assignments.end());
        }
        words.insert(words.end(), command.begin(), command.end());
        DesktopEntry entry;
        entry.type = "Application";
        entry.exec = DesktopEntry::execOf(words);
        entry.workingFolder = folder;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<EnvironmentFile> environmentFiles(std::string_view text, const User& user) {
    std::vector<EnvironmentFile> files;
    for (const std::string& line : linesOf(text)) {
        if (line.starts_with('#') || line.starts_with(';') || line.starts_with('[')) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos ||
            trimmed(std::string_view(line).substr(0, equals)) != "EnvironmentFile")
            continue;
        std::string_view value = trimmed(std::string_view(line).substr(equals + 1));
        if (value.empty()) {
            // An empty value resets the list, as in systemd: only files named after it count.
            files.clear();
            continue;
        }
        // The "-" marks a file that may be missing. It is taken off the path but handed on as a
        // flag, so the caller can tell the two cases apart.
        const bool optional = value.starts_with('-');
        if (optional) value.remove_prefix(1);
        files.push_back({specified(value, user), optional});
    }
    return files;
}

// Scans with a single index instead of going line by line, since a quoted value may run over
// several lines. Repeated names are all kept in file order, which lets a later one win under
// `env`.
std::vector<std::string> environmentOf(std::string_view text) {
    std::vector<std::string> assignments;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (isSpace(text[at]) || text[at] == '\n')) ++at;
        if (at >= text.size()) break;
        if (text[at] == '#' || text[at] == ';') {
            // A backslash keeps the comment going past its newline.
            for (; at < text.size() && text[at] != '\n'; ++at)
                if (text[at] == '\\') ++at;
            continue;
        }
        const size_t keyStart = at;
        while (at < text.size() && text[at] != '=' && text[at] != '\n') ++at;
        // `at` is left on the newline, which the blank-skipping loop above passes on the next
        // round.
        if (at >= text.size() || text[at] == '\n') continue; // no "=": no assignment
        std::string_view name = trimmed(text.substr(keyStart, at - keyStart));
        ++at;
        // A blank must follow the word: `export A=1` names `A`, while `exportA=1` names `exportA`.
        if (name.starts_with("export") && name.size() > 6 && isSpace(name[6])) name = trimmed(name.substr(7));
        while (at < text.size() && isSpace(text[at])) ++at;
        std::string value;
        size_t kept = 0; // the length of `value` that is no trailing blank
        const auto add = [&](char c, bool blankKept) {
            value += c;
            // Trailing blanks are stored but not counted until something else follows: for `b c`
            // and two blanks, `value` has five characters and `kept` is 3. Quoted or escaped
            // blanks count at once.
            if (blankKept || !isSpace(c)) kept = value.size();
        };
        if (at < text.size() && text[at] == '\'') {
            for (++at; at < text.size() && text[at] != '\''; ++at) add(text[at], true);
            // Steps past the closing quote. If the quote was never closed, `at` ends one past the
            // size, which the `at < text.size()` tests that follow allow for.
            ++at;
        } else if (at < text.size() && text[at] == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                if (text[at] == '\\' && at + 1 < text.size()) {
                    const char next = text[++at];
                    // An escaped newline joins the two lines, leaving neither character in the
                    // value.
                    if (next == '\n') continue;
                    // Within double quotes a backslash disappears only before these four
                    // characters: `\$` gives `$`, but `\d` stays `\d`.
                    if (std::string_view("\"\\`$").find(next) == std::string_view::npos) add('\\', true);
                    add(next, true);
                } else {
                    add(text[at], true);
                }
            }
            ++at;
        }
        // A bare value, or what follows a quoted one on its line.
        for (; at < text.size() && text[at] != '\n'; ++at) {
            if (text[at] == '\\' && at + 1 < text.size()) {
                // Outside quotes the backslash always goes and the next character is kept, even a
                // blank. Stepping onto an escaped newline here also keeps the loop from ending
                // there, so the value continues on the next line.
                if (text[++at] != '\n') add(text[at], true);
            } else {
                add(text[at], false);
            }
        }
        value.resize(kept);
        const std::string assignment = std::string(name) + "=" + value;
        // A name that is empty or starts with a digit cannot be a variable, so its assignment is
        // dropped, though its value has been read past.
        if (!name.empty() && !(name.front() >= '0' && name.front() <= '9') &&
            CommandWords::isAssignment(assignment))
            assignments.push_back(assignment);
    }
    return assignments;
}

} // namespace pelx::UnitCommands
