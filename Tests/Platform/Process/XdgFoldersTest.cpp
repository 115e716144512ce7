/*
 * Checks how the data, settings, cache and state folders are chosen from the XDG variables, and
 * how unsuitable values fall back to the defaults under the home. The first test hands
 * `XdgFolders::resolve` a made-up lookup and fixed paths. Later ones go through `XdgFolders::of`
 * and the process environment, with real folders and links built by `LinkedHome`, so what a path
 * leads to matters as well as its text. The last two apply the same care to the temporary folder
 * and to a missing `HOME`. The tests that read the environment clear or set the variables they
 * depend on first, since values inherited from the caller would change the results.
 */
#include "Platform/Process/XdgFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "Platform/Process/ProcessFolders.h"
#include "Platform/Process/UserFolders.h"
#include "Support/DroppedPrivileges.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using platform::XdgFolders;

// The map is captured by value, so the returned lookup stays valid after a temporary map passed in
// is gone.
XdgFolders::Lookup lookupOf(const std::map<std::string, std::string>& variables) {
    return [variables](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        // A name missing from the map reads as unset, while one mapped to "" reads as set but
        // empty. The cases need both, though both end in the default.
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
}

TEST(XdgFoldersTest, AVariableReplacesItsDefaultOnlyWhenItNamesAFolderOfItsOwn) {
    const std::string home = "/home/me";
    // The fields are data, config, cache, state and cacheTarget, in that order. The last is where
    // the cache folder really leads, here the same as the cache folder.
    const XdgFolders defaults{"/home/me/.local/share", "/home/me/.config", "/home/me/.cache",
                              "/home/me/.local/state", "/home/me/.cache"};
    struct Case {
        const char* what;
        std::map<std::string, std::string> variables;
        std::string expectedCache;
    };
    // The rule differs by kind of folder. The cache may lie inside another base folder but may not
    // be one or hold one: "/home/me/.local/share/cache" is kept, while "/home/me/.local" is
    // refused because ".local/share" and ".local/state" lie below it. With a user folder, being
    // it, holding it and lying inside it are all refused. Paths are tidied before comparing, so
    // "/home/me/.cache/.." counts as "/home/me".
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
        {"inside a user folder", {{"XDG_CACHE_HOME", "/home/me/Documents/cache"}}, defaults.cache},
        {"inside a user folder the file names",
         {{"XDG_CACHE_HOME", "/home/me/Téléchargements/partagé/c"}},
         defaults.cache},
    };
    // The added folder sits one level below "/home/me/Téléchargements". Naming that parent is
    // therefore refused for holding a user folder, and naming "c" below the added folder for lying
    // inside one.
    const std::vector<std::string> userFolders = [&] {
        std::vector<std::string> folders = platform::UserFolders::defaults(home);
        folders.push_back("/home/me/Téléchargements/partagé");
        return folders;
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XdgFolders folders = XdgFolders::resolve(home, lookupOf(c.variables), userFolders);
        EXPECT_EQ(folders.cache, c.expectedCache);
        EXPECT_EQ(folders.cacheTarget, c.expectedCache);
        // Also where it shared its value with the cache folder: both lose a folder they share.
        EXPECT_EQ(folders.config, defaults.config);
    }
    // Trailing slashes on the home must not reach the results, and an empty lookup counts as no
    // variable being set.
    EXPECT_EQ(XdgFolders::resolve(home + "//", {}, userFolders), defaults);
    // Only the first four fields matter here, as the source of the variables' values. The slash
    // ending "/c/" must be gone from the result, and cacheTarget must come out as "/k" although it
    // is not given here.
    const XdgFolders moved{"/d", "/c/", "/k", "/s"};
    EXPECT_EQ(XdgFolders::resolve(home,
                                  lookupOf({{"XDG_DATA_HOME", moved.data},
                                            {"XDG_CONFIG_HOME", moved.config},
                                            {"XDG_CACHE_HOME", moved.cache},
                                            {"XDG_STATE_HOME", moved.state}}),
                                  userFolders),
              (XdgFolders{"/d", "/c", "/k", "/s", "/k"}));
}

// The variables describe the home of the running process. Asked about another home, `of` must
// ignore them, or one user's folders would be taken for another's.
TEST(XdgFoldersTest, TheEnvironmentCountsOnlyForTheProcesssOwnHome) {
    test::TempDir dir;
    const std::string home = dir.makeDir("home");
    test::ScopedEnvironment environment;
    // The slash makes `HOME` differ in spelling from the home asked about below, and the two must
    // still count as the same.
    environment.set("HOME", home + "/");
    environment.set("XDG_CACHE_HOME", dir / "cache");
    environment.set("XDG_DATA_HOME", dir / "data");
    environment.set("XDG_CONFIG_HOME", dir / "config");
    // Left unset among three set variables, so the state folder alone falls back to its default
    // under the home.
    environment.set("XDG_STATE_HOME", std::nullopt);
    EXPECT_EQ(XdgFolders::of(home), (XdgFolders{dir / "data", dir / "config", dir / "cache",
                                                home + "/.local/state", dir / "cache"}));
    const std::string other = dir.makeDir("other");
    // The variables are still set as above, yet each folder comes out as the default below the
    // other home.
    EXPECT_EQ(XdgFolders::of(other),
              (XdgFolders{other + "/.local/share", other + "/.config", other + "/.cache",
                          other + "/.local/state", other + "/.cache"}));
    // The user folders named in the settings folder are kept clear of too.
    dir.writeFile("config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + dir.path() + "/cache\"\n");
    // The file was written to the folder named by `XDG_CONFIG_HOME`, not to "home/.config", so
    // this also shows that the settings folder in force is the one read. It makes the cache value
    // a user folder, which turns an accepted value into a refused one.
    EXPECT_EQ(XdgFolders::of(home).cache, home + "/.cache");
}

/// A machine of one home with the links the cases below lead through. Paths relative to `root`.
class LinkedHome {
public:
    LinkedHome() {
        // "home/.cache" is deliberately not made: a case may put a link at that name, and making
        // the link would fail if something were there.
        for (const char* folder : {"home/Documents/cache", "home/Music", "home/.config", "elsewhere/cache",
                                   "elsewhere/docs", "elsewhere/tmp", "foreign"})
            dir_.makeDir(folder);
        test::giveToUnprivileged(dir_ / "foreign");
        // Pairs are name first, target second, the reverse of the arguments of `link`. A symlink
        // needs no existing target, so "dangling" and "loop" can be made like the others.
        for (const auto& [name, target] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"homeLink", "home"},
                 {"rootLink", "."},
                 {"configLink", "home/.config"},
                 {"cacheLink", "home/.cache"},
                 {"musicLink", "home/Music"},
                 {"away", "elsewhere"},
                 {"dangling", "elsewhere/gone"},
                 {"danglingIntoDocuments", "home/Documents/new"},
                 {"loop", "loop"},
                 {"home/Docs", "elsewhere/docs"}})
            link(target, name);
    }

    /// `relative` under the root, "" for the root itself.
    [[nodiscard]] std::string operator/(const std::string& relative) const {
        return relative.empty() ? real_ : real_ + "/" + relative;
    }
    /// A link at `name` to `target`, both relative to the root.
    void link(const std::string& target, const std::string& name) const {
        // A fatal assertion needs a function returning void and leaves only that function, so a
        // failed link is reported but the caller carries on.
        ASSERT_EQ(::symlink((*this / target).c_str(), (*this / name).c_str()), 0) << name;
    }

private:
    // Must stay declared before `real_`, whose initialiser reads it.
    test::TempDir dir_;
    // Resolved once, so that expected paths match followed ones even where the temporary folder is
    // itself reached through a link.
    std::string real_ = std::filesystem::canonical(dir_.path());
};

// Links are followed for the checks: a value reaching the home's folders through a link is
// ignored like one naming them, and a cache folder is read where its links lead.
TEST(XdgFoldersTest, ValuesAndTheCacheFolderAreCheckedWhereTheirLinksLead) {
    struct Case {
        const char* what;
        std::optional<std::string> value; ///< $XDG_CACHE_HOME, relative to the root
        std::string cacheLink;            ///< when not empty, home/.cache is a link to it
        std::string userDirs;             ///< the home's user-dirs.dirs
        std::string expectedCache;        ///< relative to the root
        // Relative to the root. Without a value, the cache folder still has its default path but
        // must not be read, because that path leads somewhere off limits.
        std::optional<std::string> expectedTarget;
    };
    // The path and its target are judged separately. "away/cache" is kept as written while its
    // target is "elsewhere/cache". In the last case both checks apply in turn: "homeLink" is
    // refused for leading to the home, then the default "home/.cache" leads to the settings
    // folder, so the path stays and the target is empty.
    const Case cases[] = {
        {"a document folder through a link to the home", "homeLink/Documents", "", "", "home/.cache",
         "home/.cache"},
        {"the home through a link", "homeLink", "", "", "home/.cache", "home/.cache"},
        {"an ancestor of the home through a link", "rootLink", "", "", "home/.cache", "home/.cache"},
        {"the settings folder through a link", "configLink", "", "", "home/.cache", "home/.cache"},
        {"inside a user folder through a link", "musicLink/sub", "", "", "home/.cache", "home/.cache"},
        {"inside a user folder", "home/Documents/cache", "", "", "home/.cache", "home/.cache"},
        {"a user folder once its links are followed", "elsewhere/docs", "",
         "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "home/.cache", "home/.cache"},
        {"a dangling link into a user folder", "danglingIntoDocuments", "", "", "home/.cache", "home/.cache"},
        {"a link loop", "loop", "", "", "home/.cache", "home/.cache"},
        {"another user's folder", "foreign", "", "", "home/.cache", "home/.cache"},
        {"a folder of its own through a link", "away/cache", "", "", "away/cache", "elsewhere/cache"},
        {"a dangling link to a folder of its own", "dangling", "", "", "dangling", "elsewhere/gone"},
        // The default itself may be a link: read where it leads, or not at all.
        {"the default leading to another disk", std::nullopt, "elsewhere/cache", "", "home/.cache",
         "elsewhere/cache"},
        {"the default leading to the home", std::nullopt, "home", "", "home/.cache", std::nullopt},
        {"the default leading into the documents", std::nullopt, "home/Documents/cache", "", "home/.cache",
         std::nullopt},
        {"the default leading to another user's folder", std::nullopt, "foreign", "", "home/.cache",
         std::nullopt},
        {"a value failing, the default leading to the settings", "homeLink", "home/.config", "",
         "home/.cache", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only root can give a folder away; for anyone else "foreign" is their own.
        if (::geteuid() != 0 && (c.value == "foreign" || c.cacheLink == "foreign")) continue;
        // Made anew for each case, since a link left at "home/.cache" would carry over into the
        // next.
        const LinkedHome machine;
        if (!c.cacheLink.empty()) machine.link(c.cacheLink, "home/.cache");
        if (!c.userDirs.empty()) {
            // The stream is a temporary, closed at the end of this statement, so the text is in
            // the file before `of` reads it.
            std::ofstream(machine / "home/.config/user-dirs.dirs") << c.userDirs;
        }
        test::ScopedEnvironment environment;
        environment.set("HOME", machine / "home");
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            environment.set(name, std::nullopt);
        // A value becomes an absolute path under the root, because a relative one would be refused
        // before its links mattered. No value unsets the variable, which puts the default itself
        // to the test.
        environment.set("XDG_CACHE_HOME", c.value ? std::optional(machine / *c.value) : std::nullopt);
        const XdgFolders folders = XdgFolders::of(machine / "home");
        EXPECT_EQ(folders.cache, machine / c.expectedCache);
        EXPECT_EQ(folders.cacheTarget,
                  c.expectedTarget ? std::optional(machine / *c.expectedTarget) : std::nullopt);
    }
}

// Old temporary items are offered for cleaning: a temporary folder that is, holds or lies in the
// user's folders, also through a link, is not the one used.
TEST(XdgFoldersTest, TheTemporaryFolderKeepsClearOfTheHomeAndItsFolders) {
    // One machine serves all the cases, as only `TMPDIR` changes between them.
    const LinkedHome machine;
    test::ScopedEnvironment environment;
    environment.set("HOME", machine / "home");
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        environment.set(name, std::nullopt);
    // Refused values give "/tmp". "cacheLink" is refused although "home/.cache" does not exist, so
    // a missing target does not hide where a link leads. An accepted value loses its final slash
    // but keeps its links: "away/tmp/" becomes "away/tmp", not "elsewhere/tmp".
    const struct {
        std::string value;
        std::string expected;
    } cases[] = {
        {machine / "homeLink/Documents/old", "/tmp"},
        {machine / "homeLink", "/tmp"},
        {machine / "rootLink", "/tmp"},
        {machine / "home/Documents/tmp", "/tmp"},
        {machine / "cacheLink", "/tmp"},
        {machine / "configLink/", "/tmp"},
        {machine / "musicLink/inside", "/tmp"},
        {machine / "loop", "/tmp"},
        {"relative/tmp", "/tmp"},
        // Elsewhere it is used as written, links and all.
        {machine / "away/tmp/", machine / "away/tmp"},
        {machine / "elsewhere/tmp", machine / "elsewhere/tmp"},
    };
    for (const auto& c : cases) {
        // The variable changes between calls in one process, so the answer has to be worked out
        // afresh each time.
        environment.set("TMPDIR", c.value);
        EXPECT_EQ(platform::temporaryDirectory(), c.expected) << c.value;
    }
}

TEST(XdgFoldersTest, WithoutHomeEveryFolderDerivesFromTheAccountHome) {
    // Read before `HOME` is changed, and required to exist because the expectations below
    // dereference it.
    const std::optional<std::string> account = platform::accountHome();
    ASSERT_TRUE(account.has_value());
    test::ScopedEnvironment environment;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.set(name, std::nullopt);
    // The first value unsets `HOME` and the second sets it to an empty string. Both must lead to
    // the account's home, as an empty home would give paths such as "/.config".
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
