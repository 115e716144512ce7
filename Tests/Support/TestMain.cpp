// Entry point of every core test program. Before any test runs it points HOME, the XDG
// folders and TMPDIR at a private folder, so no test can reach the real home, Trash or settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Support/TempDir.h"

int main(int argc, char** argv) {
    std::string pattern = "/tmp/pelx-home-XXXXXX";
    if (!mkdtemp(pattern.data())) return 2;
    const std::string root = pattern;
    for (const char* sub : {"/home", "/home/.config", "/home/.local/share", "/home/.cache", "/tmp"})
        std::filesystem::create_directories(root + sub);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/home/.cache").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    pelx::test::removeTree(root);
    return result;
}
