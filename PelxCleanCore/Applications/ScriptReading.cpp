#include "Applications/ScriptReading.h"

#include <algorithm>

#include "Applications/CommandWords.h"

namespace pelx {
namespace {

// A launcher's wrapper runs the program's own wrapper, which may run a helper: three deep covers
// real chains; a deeper one, or one that loops, is left unknown.
constexpr int maximumScriptDepth = 3;
// Distinct scripts read for one entry before it is left unknown: bounds a fan of them.
constexpr size_t maximumScripts = 32;

} // namespace

ScriptReading::ScriptReading(LaunchLookups& lookups, EntryLaunches::Launch& launch, LaunchTexts& texts)
    : lookups_(lookups), launch_(launch), texts_(texts) {}

void ScriptReading::runs(const NamedPlaces::Match& match, const std::string& current,
                         const CommandReading::Context& context, CommandReading& commands) {
    if (read_.contains(match.path)) {
        // A script running itself, directly or not, is a loop not followed.
        if (std::ranges::find(chain_, match.path) != chain_.end())
            launch_.markUnknown(EntryLaunches::Launch::Unread::deepScripts);
        return;
    }
    using Unread = EntryLaunches::Launch::Unread;
    const ScriptFile& file = lookups_.script(match.path);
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
    if (context.scripts >= maximumScriptDepth || read_.size() >= maximumScripts)
        return launch_.markUnknown(Unread::deepScripts);
    read_.insert(match.path);
    texts_.script(file.text);
    chain_.push_back(match.path);
    WordExpansion::Scope scope = commands.scopeFor(context, CommandWords::scriptShell(file.text));
    scope.positional = {{match.named}};
    if (match.path != match.named) scope.positional[0].push_back(match.path);
    commands.shellText(file.text, current, CommandReading::Context{&scope, 0, context.scripts + 1});
    chain_.pop_back();
}

} // namespace pelx
