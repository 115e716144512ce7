#include "StorageAccounting/PathDisplay.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pelx::PathDisplay {
namespace {

std::string processHome() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

struct State {
    std::mutex mutex;
    std::optional<std::string> home;
};

State& state() {
    static State instance;
    return instance;
}

} // namespace

std::string home() {
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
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
    if (text.size() > home.size() && text.starts_with(home) && text[home.size()] == '/')
        return "~" + std::string(text.substr(home.size()));
    return std::string(text);
}

} // namespace pelx
