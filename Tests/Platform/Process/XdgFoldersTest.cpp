#include "Platform/Process/XdgFolders.h"

#include <gtest/gtest.h>
#include <map>

#include "Platform/Process/ProcessFolders.h"
#include "Platform/Process/UserFolders.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using platform::XdgFolders;

XdgFolders::Lookup lookupOf(const std::map<std::string, std::string>& variables) {
    return [variables](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
}

TEST(XdgFoldersTest, AVariableReplacesItsDefaultOnlyWhenItNamesAFolderOfItsOwn) {
    const std::string home = "/home/me";
    const XdgFolders defaults{"/home/me/.local/share", "/home/me/.config", "/home/me/.cache",
                              "/home/me/.local/state"};
    struct Case {
        const char* what;
        std::map<std::string, std::string> variables;
        std::string expectedCache;
    };
    const Case cases[] = {
        {"unset", {}, defaults.cache},
        {"absolute, tidied", {{"XDG_CACHE_HOME", "/var/cache/me/./c/"}}, "/var/cache/me/c"},
        {"inside another base folder",
         {{"XDG_CACHE_HOME", "/home/me/.local/share/cache"}},
         "/home/me/.local/share/cache"},
        {"empty", {{"XDG_CACHE_HOME", ""}}, defaults.cache},
        {"relative", {{"XDG_CACHE_HOME", "cache"}}, defaults.cache},
        {"the home", {{"XDG_CACHE_HOME", "/home/me/"}}, defaults.cache},
        {"the home spelled with ..", {{"XDG_CACHE_HOME", "/home/me/.cache/.."}}, defaults.cache},
        {"an ancestor of the home", {{"XDG_CACHE_HOME", "/home"}}, defaults.cache},
        {"the root", {{"XDG_CACHE_HOME", "/"}}, defaults.cache},
        {"the settings folder's default", {{"XDG_CACHE_HOME", "/home/me/.config"}}, defaults.cache},
        {"a folder holding the data and state defaults",
         {{"XDG_CACHE_HOME", "/home/me/.local"}},
         defaults.cache},
        {"another variable's value",
         {{"XDG_CACHE_HOME", "/srv/x"}, {"XDG_CONFIG_HOME", "/srv/x"}},
         defaults.cache},
        {"a folder holding another variable's value",
         {{"XDG_CACHE_HOME", "/srv"}, {"XDG_STATE_HOME", "/srv/state"}},
         defaults.cache},
        {"a user folder", {{"XDG_CACHE_HOME", "/home/me/Documents"}}, defaults.cache},
        {"a folder holding a user folder", {{"XDG_CACHE_HOME", "/home/me/Téléchargements"}}, defaults.cache},
    };
    const std::vector<std::string> userFolders = [&] {
        std::vector<std::string> folders = platform::UserFolders::defaults(home);
        folders.push_back("/home/me/Téléchargements/partagé");
        return folders;
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XdgFolders folders = XdgFolders::resolve(home, lookupOf(c.variables), userFolders);
        EXPECT_EQ(folders.cache, c.expectedCache);
        // Also where it shared its value with the cache folder: both lose a folder they share.
        EXPECT_EQ(folders.config, defaults.config);
    }
    EXPECT_EQ(XdgFolders::resolve(home + "//", {}, userFolders), defaults);
    const XdgFolders moved{"/d", "/c/", "/k", "/s"};
    EXPECT_EQ(XdgFolders::resolve(home,
                                  lookupOf({{"XDG_DATA_HOME", moved.data},
                                            {"XDG_CONFIG_HOME", moved.config},
                                            {"XDG_CACHE_HOME", moved.cache},
                                            {"XDG_STATE_HOME", moved.state}}),
                                  userFolders),
              (XdgFolders{"/d", "/c", "/k", "/s"}));
}

TEST(XdgFoldersTest, TheEnvironmentCountsOnlyForTheProcesssOwnHome) {
    test::TempDir dir;
    const std::string home = dir.makeDir("home");
    test::ScopedEnvironment environment;
    environment.set("HOME", home + "/");
    environment.set("XDG_CACHE_HOME", dir / "cache");
    environment.set("XDG_DATA_HOME", dir / "data");
    environment.set("XDG_CONFIG_HOME", dir / "config");
    environment.set("XDG_STATE_HOME", std::nullopt);
    EXPECT_EQ(XdgFolders::of(home),
              (XdgFolders{dir / "data", dir / "config", dir / "cache", home + "/.local/state"}));
    const std::string other = dir.makeDir("other");
    EXPECT_EQ(XdgFolders::of(other), (XdgFolders{other + "/.local/share", other + "/.config",
                                                 other + "/.cache", other + "/.local/state"}));
    // The user folders named in the settings folder are kept clear of too.
    dir.writeFile("config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + dir.path() + "/cache\"\n");
    EXPECT_EQ(XdgFolders::of(home).cache, home + "/.cache");
}

TEST(XdgFoldersTest, WithoutHomeEveryFolderDerivesFromTheAccountHome) {
    const std::optional<std::string> account = platform::accountHome();
    ASSERT_TRUE(account.has_value());
    test::ScopedEnvironment environment;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.set(name, std::nullopt);
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        environment.set("HOME", value);
        EXPECT_EQ(platform::homeDirectory(), *account);
        EXPECT_EQ(platform::dataHome(), *account + "/.local/share");
        EXPECT_EQ(platform::configHomeOf(platform::homeDirectory()), *account + "/.config");
    }
}

} // namespace
} // namespace pelx
