#include "Applications/ScriptReading.h"

#include <algorithm>
#include <utility>

#include "Applications/CodeText.h"
#include "Applications/CommandWords.h"

namespace pelx {
namespace {

// A launcher's wrapper runs the program's own wrapper, which may run a helper: three deep covers
// real chains; a deeper one is left unknown.
constexpr int maximumScriptDepth = 3;
// Distinct scripts read for one entry before it is left unknown: bounds a fan of them.
constexpr size_t maximumScripts = 32;
// Readings of scripts for one entry, those read again for other words of the entry's included.
constexpr size_t maximumReadings = 4 * maximumScripts;

} // namespace

ScriptReading::ScriptReading(LaunchLookups& lookups, EntryLaunches::Launch& launch, LaunchTexts& texts)
    : lookups_(lookups), launch_(launch), texts_(texts) {}

void ScriptReading::runs(const NamedPlaces::Match& match, const std::string& current,
                         const CommandReading::Context& context, CommandReading& commands,
                         std::optional<ScriptLanguage> language,
                         std::vector<std::vector<std::string>> arguments, bool entrys) {
    // Met again while it is being read: all it may start is being counted.
    if (std::ranges::find(chain_, match.path) != chain_.end()) return;
    // Met again after: all it may start is counted, but for other words of the entry's to start.
    if (read_.contains(match.path) && !entrys) return;
    if (entrys) {
        std::string key = match.path;
        for (const std::vector<std::string>& argument : arguments) {
            key += '\0';
            for (const std::string& reading : argument) key.append(reading).push_back('\n');
        }
        if (!readWith_.insert(std::move(key)).second) return;
    }
    read(match, lookups_.script(match.path), language, false, current, context, commands,
         std::move(arguments));
}

void ScriptReading::interprets(const NamedPlaces::Match& match, ScriptLanguage language,
                               const std::string& current, const CommandReading::Context& context,
                               CommandReading& commands) {
    if (read_.contains(match.path)) return;
    read(match, lookups_.code(match.path), language, true, current, context, commands);
}

void ScriptReading::read(const NamedPlaces::Match& match, const ScriptFile& file,
                         std::optional<ScriptLanguage> language, bool interpreted, const std::string& current,
                         const CommandReading::Context& context, CommandReading& commands,
                         std::vector<std::vector<std::string>> arguments) {
    using Unread = EntryLaunches::Launch::Unread;
    switch (file.kind) {
    case ScriptFile::Kind::binary:
        return;
    case ScriptFile::Kind::tooLarge:
        return launch_.markUnknown(Unread::largeScript);
    case ScriptFile::Kind::foreign:
        return launch_.markUnknown(Unread::foreignProgram);
    case ScriptFile::Kind::unreadable:
        return launch_.markUnknown(Unread::unreadableScript);
    case ScriptFile::Kind::script:
        break;
    }
    const bool again = read_.contains(match.path);
    if (context.scripts >= maximumScriptDepth || (!again && read_.size() >= maximumScripts) ||
        readings_ >= maximumReadings)
        return launch_.markUnknown(Unread::deepScripts);
    ++readings_;
    read_.insert(match.path);
    if (!again) texts_.script(file.text);
    chain_.push_back(match.path);
    WordExpansion::Scope scope = commands.scopeFor(context, CommandWords::scriptShell(file.text));
    scope.positional = {{match.named}};
    if (match.path != match.named) scope.positional[0].push_back(match.path);
    for (std::vector<std::string>& argument : arguments) scope.positional.push_back(std::move(argument));
    const CommandReading::Context inner{&scope, 0, context.scripts + 1};
    const ScriptLanguage written = language.value_or(scriptLanguage(file.text));
    if (written == ScriptLanguage::shell) {
        commands.shellText(file.text, current, inner);
    } else {
        // The kernel starts the interpreter its `#!` line names; one given the file ignores it.
        if (!interpreted) commands.interpreterLine(file.text, current, inner);
        code(file.text, written, current, commands.words());
    }
    chain_.pop_back();
}

void ScriptReading::code(std::string_view text, ScriptLanguage language, const std::string& current,
                         WordPlaces& words) {
    const CodeText::Literals literals = CodeText::literals(text, language);
    const std::vector<std::string>& strings = literals.strings;
    const bool tilde = CodeText::expandsTilde(text, language);
    for (size_t at = 0; at < strings.size(); ++at)
        words.considerWritten(strings[at], current, tilde, literals.globbed[at]);
    if (!CodeText::reachesHome(text, strings)) return;
    std::string held;
    for (const std::string& string : strings) held.append(string).push_back('\n');
    launch_.homeCode.push_back(std::move(held));
}

} // namespace pelx
