/*
 * Builds a throwaway home under /tmp and redirects the process's environment into it, so code that
 * looks up these variables afterwards lands there.
 */
#include "Support/SandboxHome.h"

#include <cstdlib>
#include <filesystem>

namespace pelx::test {

std::optional<std::string> enterSandboxHome() {
    std::string pattern = "/tmp/pelx-home-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` holds the real path only after this call.
    if (!mkdtemp(pattern.data())) return std::nullopt;
    const std::string root = pattern;
    for (const char* sub : {"/home", "/home/.config", "/home/.local/share", "/home/.cache", "/tmp"})
        std::filesystem::create_directories(root + sub);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/home/.cache").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    return root;
}

} // namespace pelx::test
