#include "Applications/SessionVariables.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "Applications/CommandWords.h"
#include "Applications/ShellText.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/RegularFile.h"

extern char** environ;

namespace pelx::SessionVariables {
namespace {

// Startup files are a few lines; more is none worth reading.
constexpr size_t maximumBytes = 64u << 10;

/// The text of the file at `path`, asked through `places` first: a file on a mount that does not
/// answer is never opened.
std::optional<std::string> text(const std::string& path, platform::PlaceResolver& places) {
    const std::optional<platform::PlaceResolver::Place> place = places.resolve(path);
    if (!place || !place->exists || place->isFolder) return std::nullopt;
    return RegularFile::read(place->path, maximumBytes, RegularFile::FinalLink::follow);
}

/// `value` with "~" at its start read as the home, as sh does after an assignment's "=".
std::string tilde(std::string value, const std::string& home) {
    if (value == "~" || value.starts_with("~/")) value.replace(0, 1, home);
    return value;
}

/// The values `value` may have, read against the variables set so far.
std::vector<std::string> expanded(std::string_view value, const WordExpansion::Variables& set,
                                  const std::string& home, const ShellText* shell) {
    WordExpansion::Scope scope{home, lastPathComponent(home)};
    scope.session = &set;
    scope.text = shell;
    std::vector<std::string> values;
    for (std::string& reading : WordExpansion::of(value, scope)) {
        // A part of no path here (the file's arguments, "$$") may be anything in a program's.
        std::ranges::replace(reading, WordExpansion::unknown, WordExpansion::anything);
        WordExpansion::keep(values, tilde(std::move(reading), home));
    }
    return values;
}

/// `values` as what `name` may hold: added to what it held before when `conditional`, else in
/// place of it.
void set(WordExpansion::Variables& variables, const std::string& name, std::vector<std::string> values,
         bool conditional) {
    std::vector<std::string>& held = variables[name];
    if (!conditional) held.clear();
    for (std::string& value : values) WordExpansion::keep(held, std::move(value));
}

/// Each `KEY=VALUE` line of an environment.d file.
void readConf(std::string_view conf, WordExpansion::Variables& variables, const std::string& home) {
    size_t start = 0;
    while (start < conf.size()) {
        size_t end = conf.find('\n', start);
        if (end == std::string_view::npos) end = conf.size();
        std::string_view line = conf.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.starts_with('#') || line.starts_with(';')) continue;
        if (!CommandWords::isAssignment(line)) continue;
        const size_t equals = line.find('=');
        std::string_view value = line.substr(equals + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        set(variables, std::string(line.substr(0, equals)), expanded(value, variables, home, nullptr), false);
    }
}

/// The assignments and exports of ~/.profile, as sh reads them.
void readProfile(std::string_view profile, WordExpansion::Variables& variables, const std::string& home) {
    const ShellText parsed = ShellText::parse(profile);
    WordExpansion::Variables shell = variables; // what the file sets, exported or not
    std::set<std::string, std::less<>> exported;
    for (const auto& [name, values] : variables) exported.insert(name);
    // Lines under a condition or a loop may not run: what they set adds to what was set.
    int conditions = 0;
    for (const ShellText::Command& command : parsed.commands) {
        const std::vector<std::string>& words = command.words;
        size_t at = 0;
        for (; at < words.size() && CommandWords::isShellKeyword(words[at]); ++at) {
            const std::string& keyword = words[at];
            if (keyword == "if" || keyword == "while" || keyword == "until" || keyword == "for" ||
                keyword == "case")
                ++conditions;
            if ((keyword == "fi" || keyword == "done" || keyword == "esac") && conditions > 0) --conditions;
        }
        if (at == words.size()) continue;
        const bool exports = words[at] == "export";
        if (exports) ++at;
        // "NAME=value program": the assignment is the program's alone.
        const bool plain =
            std::all_of(words.begin() + static_cast<std::ptrdiff_t>(at), words.end(),
                        [](const std::string& word) { return CommandWords::isAssignment(word); });
        if (!exports && !plain) continue;
        for (; at < words.size(); ++at) {
            const std::string& word = words[at];
            if (!CommandWords::isAssignment(word)) {
                if (exports && !word.starts_with('-')) exported.insert(word);
                continue;
            }
            const size_t equals = word.find('=');
            const std::string name = word.substr(0, equals);
            set(shell, name, expanded(std::string_view(word).substr(equals + 1), shell, home, &parsed),
                conditions > 0);
            if (exports) exported.insert(name);
        }
    }
    for (const std::string& name : exported)
        if (const auto value = shell.find(name); value != shell.end()) variables[name] = value->second;
}

} // namespace

WordExpansion::Variables of(const std::string& home, const std::string& configHome,
                            WordExpansion::Variables inherited, platform::PlaceResolver& places) {
    WordExpansion::Variables variables = std::move(inherited);
    const std::optional<platform::PlaceResolver::Place> folder =
        configHome.empty() ? std::nullopt : places.resolve(joinedPath(configHome, "environment.d"));
    if (folder && folder->isFolder) {
        std::vector<std::string> names =
            FolderListing::names(folder->path).value_or(std::vector<std::string>{});
        std::ranges::sort(names);
        for (const std::string& name : names)
            if (name.ends_with(".conf"))
                if (const auto conf = text(joinedPath(folder->path, name), places))
                    readConf(*conf, variables, home);
    }
    if (!home.empty())
        if (const auto profile = text(joinedPath(home, ".profile"), places))
            readProfile(*profile, variables, home);
    return variables;
}

WordExpansion::Variables ofThisProcess() {
    WordExpansion::Variables variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view pair(*entry);
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        variables[std::string(pair.substr(0, equals))] = {std::string(pair.substr(equals + 1))};
    }
    return variables;
}

} // namespace pelx::SessionVariables
