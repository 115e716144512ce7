/*
 * Finds which language a program's text is in from its first line alone. scriptLanguage splits the
 * `#!` line into words, steps over a leading `env` or `busybox` to the word naming the
 * interpreter, and hands that word to interpreterLanguage, which drops the path and version and
 * looks the name up. Text without a usable `#!` line counts as shell, while an interpreter that is
 * named but not recognized counts as `other`.
 */
#include "Applications/ScriptLanguage.h"

#include <utility>
#include <vector>

#include "Applications/CommandWords.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {
namespace {

// The words are views into `line`, so they hold only as long as the text they were cut from.
std::vector<std::string_view> blankSeparated(std::string_view line) {
    std::vector<std::string_view> words;
    for (size_t at = 0; at < line.size();) {
        // A carriage return counts as a blank; otherwise a line ending in "\r\n" would leave it
        // stuck to the last word and the name would match nothing.
        if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
            ++at;
            continue;
        }
        const size_t end = line.find_first_of(" \t\r", at);
        words.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? line.size() : end;
    }
    return words;
}

} // namespace

std::optional<ScriptLanguage> interpreterLanguage(std::string_view program) {
    const std::string whole = lastPathComponent(program);
    std::string_view name = whole;
    // "python3.11", "lua5.4", "tclsh8.6": the version is no part of the language.
    while (!name.empty() && ((name.back() >= '0' && name.back() <= '9') || name.back() == '.'))
        name.remove_suffix(1);
    if (CommandWords::isShell(whole) || CommandWords::isShell(name)) return ScriptLanguage::shell;
    static constexpr std::pair<std::string_view, ScriptLanguage> names[] = {
        {"python", ScriptLanguage::python},   {"pypy", ScriptLanguage::python},
        {"perl", ScriptLanguage::perl},       {"ruby", ScriptLanguage::ruby},
        {"node", ScriptLanguage::javascript}, {"nodejs", ScriptLanguage::javascript},
        {"gjs", ScriptLanguage::javascript},  {"lua", ScriptLanguage::lua},
        {"luajit", ScriptLanguage::lua},      {"php", ScriptLanguage::php},
        {"tclsh", ScriptLanguage::tcl},       {"wish", ScriptLanguage::tcl},
        {"awk", ScriptLanguage::awk},         {"gawk", ScriptLanguage::awk},
        {"mawk", ScriptLanguage::awk},        {"nawk", ScriptLanguage::awk}};
    // Names must match exactly, case included; "python3.11" gets here as "python".
    for (const auto& [known, language] : names)
        if (name == known) return language;
    return std::nullopt;
}

ScriptLanguage scriptLanguage(std::string_view text) {
    if (!text.starts_with("#!")) return ScriptLanguage::shell;
    // The text starts with "#!", so a newline is at index 2 or later and `end - 2` cannot wrap;
    // without a newline the whole text is the line.
    const size_t end = text.find('\n');
    std::vector<std::string_view> words =
        blankSeparated(text.substr(2, end == std::string_view::npos ? end : end - 2));
    // A `#!` naming nothing fails to start; the launcher then runs the text through /bin/sh.
    if (words.empty()) return ScriptLanguage::shell;
    size_t at = 0;
    if (lastPathComponent(words[at]) == "env") {
        // env's options and assignments stand before the interpreter; `-S` splits the rest, which
        // the line's words already are.
        for (++at; at < words.size(); ++at) {
            const std::string_view word = words[at];
            // These options take the next word as their value; in "env -u NAME python3", NAME
            // would otherwise be taken for the interpreter.
            if (word == "-u" || word == "--unset" || word == "-C" || word == "--chdir") {
                ++at;
            } else if (word.starts_with("-S") && word.size() > 2) {
                // "-Spython3" has the interpreter attached, so the option is cut off the word. A
                // lone "-S" is passed like other options, and the next word is looked at.
                words[at] = word.substr(2);
                break;
            } else if (!word.starts_with('-') && !CommandWords::isAssignment(word)) {
                break;
            }
        }
    } else if (lastPathComponent(words[at]) == "busybox") {
        ++at; // its applet is the interpreter
    }
    // The index may be past the size, not just equal to it: "env -u" has two words and leaves it
    // at 3.
    if (at >= words.size()) return ScriptLanguage::other;
    return interpreterLanguage(words[at]).value_or(ScriptLanguage::other);
}

} // namespace pelx
