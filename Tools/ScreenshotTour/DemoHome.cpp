/*
 * Decides whether the screenshot tour may run on a given home and keeps its files inside that
 * home. `homeArgument` finds the path on the command line, `confine` redirects the environment,
 * and `refusal` checks marker and HOME. For the last two, a returned string is the reason for
 * failure and nothing means success.
 */
#include "DemoHome.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

namespace pelx::DemoHome {

namespace {

std::optional<std::string> realPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return std::nullopt;
    return std::string(buffer);
}

} // namespace

std::optional<std::string> homeArgument(int argc, char** argv) {
    // Starting at argc - 2 guarantees a value after the option, and going backwards makes the last
    // one win: "-PelxHome a -PelxHome b" gives b.
    for (int i = argc - 2; i >= 1; --i)
        if (std::string_view(argv[i]) == "-PelxHome") return std::string(argv[i + 1]);
    return std::nullopt;
}

std::optional<std::string> confine(const std::string& home) {
    struct Place {
        const char* variable;
        const char* folder;
        bool personal; ///< only the user may enter it
    };
    static constexpr Place places[] = {
        {"XDG_CACHE_HOME", ".cache", false},         {"XDG_CONFIG_HOME", ".config", false},
        {"XDG_DATA_HOME", ".local/share", false},    {"XDG_STATE_HOME", ".local/state", false},
        {"XDG_RUNTIME_DIR", ".local/runtime", true}, {"TMPDIR", ".local/tmp", true},
    };
    for (const Place& place : places) {
        const std::filesystem::path folder = std::filesystem::path(home) / place.folder;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        // chmod is applied even to a folder that already existed, since create_directories leaves
        // its mode alone.
        if (error || (place.personal && ::chmod(folder.c_str(), 0700) != 0))
            return "Could not make " + folder.string() + " for " + place.variable + ".";
        if (::setenv(place.variable, folder.c_str(), 1) != 0)
            return std::string("Could not set ") + place.variable + ".";
    }
    return std::nullopt;
}

std::optional<std::string> refusal(const LaunchOptions& launch, const char* homeVariable) {
    const std::string made = " is not a demo home made by scripts/make-demo-home.";
    if (!launch.home || launch.home->empty())
        return "PelxHome is not given: the tour runs only on a demo home.";
    const std::optional<std::string> home = realPath(*launch.home);
    struct stat marker {};
    // lstat does not follow links, so a link named like the marker fails the regular file test.
    if (!home || ::lstat((*home + "/" + markerName).c_str(), &marker) != 0 || !S_ISREG(marker.st_mode))
        return *launch.home + made;
    const std::optional<std::string> variable = homeVariable ? realPath(homeVariable) : std::nullopt;
    // Both sides are resolved paths, so a HOME spelled through a link still matches. A missing or
    // unresolvable HOME is nothing and differs from `home`, which is set here.
    if (variable != home) return "HOME is not the demo home " + *launch.home + ".";
    return std::nullopt;
}

} // namespace pelx::DemoHome
