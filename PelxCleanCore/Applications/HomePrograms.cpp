#include "Applications/HomePrograms.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "Platform/Applications/AppImageFile.h"
#include "Platform/Files/LinkedFolder.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Process/UserFolders.h"
#include "Platform/Process/XdgFolders.h"

namespace pelx {
namespace {

/// Where users unpack programs by hand, relative to the home.
constexpr std::string_view programFolders[] = {".local/opt", "opt", "Applications"};

/// Folders where a tool installs and updates programs for the user, one program per entry.
struct ManagedFolder {
    std::string_view apps; ///< relative to the home
    std::string_view manager;
};
constexpr ManagedFolder managedFolders[] = {
    {".local/share/JetBrains/Toolbox/apps", "JetBrains Toolbox"},
};

/// A prefix laid out in a program folder ("~/opt/bin", "~/opt/share") is shared by everything
/// installed there: never one program's folder.
const std::set<std::string_view>& sharedNames() {
    static const std::set<std::string_view> names{"bin",     "sbin",  "lib",     "lib32", "lib64",
                                                  "libexec", "share", "include", "etc",   "var",
                                                  "man",     "src",   "local",   "opt",   "doc"};
    return names;
}

/// Programs whose arguments name the program that really runs.
const std::set<std::string_view>& wrappers() {
    static const std::set<std::string_view> names{
        "env",         "sh",           "bash",       "dash",        "zsh",      "fish",          "ksh",
        "csh",         "tcsh",         "flatpak",    "snap",        "java",     "javaw",         "python",
        "perl",        "ruby",         "node",       "nodejs",      "lua",      "php",           "wine",
        "wine64",      "mono",         "dotnet",     "gjs",         "electron", "pkexec",        "sudo",
        "doas",        "nice",         "ionice",     "nohup",       "setsid",   "taskset",       "firejail",
        "bwrap",       "systemd-run",  "gtk-launch", "xdg-open",    "exo-open", "kioclient",     "kioclient5",
        "gio",         "appimage-run", "prime-run",  "gamemoderun", "optirun",  "primusrun",     "torsocks",
        "proxychains", "proxychains4", "steam",      "xterm",       "konsole",  "gnome-terminal"};
    return names;
}

/// "python3", "python3.11", "perl5.36": an interpreter with its version.
bool isVersionedInterpreter(std::string_view name) {
    for (const std::string_view base : {"python", "perl", "ruby", "lua", "php", "node", "java"}) {
        if (!name.starts_with(base) || name.size() == base.size()) continue;
        const std::string_view version = name.substr(base.size());
        if (std::all_of(version.begin(), version.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }))
            return true;
    }
    return false;
}

} // namespace

HomePrograms::HomePrograms(std::string home, uid_t owner) : home_(standardizedPath(home)), owner_(owner) {
    const platform::XdgFolders xdg = platform::XdgFolders::of(home_);
    standardFolders_ = platform::UserFolders::of(home_).all();
    standardFolders_.insert(standardFolders_.end(), {xdg.data, xdg.config, xdg.cache, xdg.state});
}

bool HomePrograms::isWrapper(std::string_view program) {
    const std::string name = lastPathComponent(program);
    return wrappers().contains(name) || isVersionedInterpreter(name);
}

std::optional<HomePrograms::Program> HomePrograms::of(const std::vector<std::string>& command) const {
    if (command.empty() || isWrapper(command.front())) return std::nullopt;
    const std::string& program = command.front();
    // Only the path as written: a relative name or one that climbs out names no folder here.
    if (!program.starts_with('/') || standardizedPath(program) != program) return std::nullopt;
    for (const ManagedFolder& managed : managedFolders) {
        const std::string folder = joinedPath(home_, managed.apps);
        if (!isStrictlyUnder(program, folder)) continue;
        const auto top = topEntry(program, folder, false);
        if (!top) return std::nullopt;
        return Program{*top, std::string(managed.manager)};
    }
    for (const std::string_view name : programFolders) {
        const std::string folder = joinedPath(home_, name);
        if (!isStrictlyUnder(program, folder)) continue;
        const auto top = topEntry(program, folder, true);
        if (!top) return std::nullopt;
        return Program{*top, {}};
    }
    return std::nullopt;
}

std::optional<std::string> HomePrograms::topEntry(const std::string& program, const std::string& folder,
                                                  bool allowFile) const {
    // A linked program folder would put another place up for removal.
    if (platform::passesThroughLink(home_, folder)) return std::nullopt;
    const std::string rest = program.substr(folder.size() + 1);
    const std::string first = rest.substr(0, rest.find('/'));
    const std::string top = folder + "/" + first;
    struct stat status {};
    if (::lstat(top.c_str(), &status) != 0 || status.st_uid != owner_) return std::nullopt;
    if (S_ISDIR(status.st_mode)) {
        if (top == program || sharedNames().contains(first)) return std::nullopt;
        const bool holdsStandardFolder = std::ranges::any_of(
            standardFolders_, [&](const std::string& standard) { return isAtOrUnder(standard, top); });
        if (holdsStandardFolder) return std::nullopt;
        return top;
    }
    if (S_ISREG(status.st_mode) && allowFile && top == program && AppImageFile::isAppImage(top)) return top;
    return std::nullopt;
}

} // namespace pelx
