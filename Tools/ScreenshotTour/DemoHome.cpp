#include "DemoHome.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace pelx::DemoHome {

namespace {

std::optional<std::string> realPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return std::nullopt;
    return std::string(buffer);
}

} // namespace

std::optional<std::string> refusal(const LaunchOptions& launch, const char* homeVariable) {
    const std::string made = " is not a demo home made by scripts/make-demo-home.";
    if (!launch.home || launch.home->empty())
        return "PelxHome is not given: the tour runs only on a demo home.";
    const std::optional<std::string> home = realPath(*launch.home);
    struct stat marker {};
    if (!home || ::lstat((*home + "/" + markerName).c_str(), &marker) != 0 || !S_ISREG(marker.st_mode))
        return *launch.home + made;
    const std::optional<std::string> variable = homeVariable ? realPath(homeVariable) : std::nullopt;
    if (variable != home) return "HOME is not the demo home " + *launch.home + ".";
    return std::nullopt;
}

} // namespace pelx::DemoHome
