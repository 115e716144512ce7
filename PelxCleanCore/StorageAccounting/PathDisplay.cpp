/*
 * Holds one process-wide home folder behind a mutex and shortens displayed paths against it. The
 * folder is looked up on the first request unless it was set before, and abbreviation works on its
 * own copy, so the lock is not held while text is built.
 */
#include "StorageAccounting/PathDisplay.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "Platform/Files/PathComponents.h"
#include "Platform/Process/ProcessFolders.h"

namespace pelx::PathDisplay {
namespace {

std::string processHome() {
    // Nothing rather than "/" when all else fails: every path would read as inside "/".
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    return platform::accountHome().value_or("");
}

struct State {
    std::mutex mutex;
    std::optional<std::string> home;
};

State& state() {
    // A function-local static is constructed once, on first use, even when several threads arrive
    // together.
    static State instance;
    return instance;
}

} // namespace

std::string home() {
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    // An empty result is stored too, so a failed lookup is not repeated.
    if (!s.home) s.home = processHome();
    return *s.home;
}

void setHome(std::string folder) {
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.home = std::move(folder);
}

} // namespace pelx::PathDisplay

namespace pelx {

std::string abbreviatingHome(std::string_view text) {
    const std::string home = PathDisplay::home();
    if (home.empty()) return std::string(text);
    if (text == home) return "~";
    // The remainder keeps its leading slash: with home "/home/a", "/home/a/b" becomes "~/b".
    if (isStrictlyUnder(text, home)) return "~" + std::string(text.substr(home.size()));
    return std::string(text);
}

} // namespace pelx
