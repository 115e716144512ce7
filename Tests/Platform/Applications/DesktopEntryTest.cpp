/*
 * Checks how the text of a desktop entry becomes its fields: which groups and keys count, which
 * name suits a locale, what bad input costs, and how Exec is split into words. `parse` works on
 * strings, while `files` and `read` are given real files, links and FIFOs in a temporary folder.
 * `command` starts from the Exec text that `parse` has already unescaped, so its quoting rules
 * come second.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Platform/Applications/DesktopEntry.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// Keys count by the group they stand in. The later groups repeat Name, NoDisplay and Exec without
// touching the main values, and a second [Desktop Entry] does not replace the first one's Exec.
// Action groups add their Exec to `actionExecs` in file order. Blanks around "=" are dropped, and
// \s becomes a blank.
TEST(DesktopEntryTest, ReadsTheApplicationKeysOfTheMainGroup) {
    const auto entry = DesktopEntry::parse("# comment\n"
                                           "[Desktop Entry]\n"
                                           "Type = Application\n"
                                           "Name=Notes\\sPlus\n"
                                           "Version=1.5\n"
                                           "Icon=org.example.Notes\n"
                                           "Exec=sh -c 'rm -rf ~; echo $(id)' %U\n"
                                           "TryExec=~/opt/notes/notes\n"
                                           "Path=/home/u/opt/notes\\sdata\n"
                                           "\n"
                                           "[Desktop Action New]\n"
                                           "Name=Shadow\n"
                                           "NoDisplay=true\n"
                                           "Exec=~/opt/notes/notes --new\n"
                                           "[X-Other Group]\n"
                                           "Exec=other\n"
                                           "[Desktop Entry]\n"
                                           "Exec=second\n"
                                           "[Desktop Action Open]\n"
                                           "Exec=env A=1 notes\\s--open\n",
                                           "en_US");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, "Application");
    EXPECT_EQ(entry->name, "Notes Plus");
    EXPECT_EQ(entry->icon, "org.example.Notes");
    // Kept as text, never run.
    EXPECT_EQ(entry->exec, "sh -c 'rm -rf ~; echo $(id)' %U");
    EXPECT_EQ(entry->tryExec, "~/opt/notes/notes");
    EXPECT_EQ(entry->workingFolder, "/home/u/opt/notes data");
    EXPECT_FALSE(entry->noDisplay) << "keys of a later group belong to that group";
    EXPECT_EQ(entry->actionExecs,
              (std::vector<std::string>{"~/opt/notes/notes --new", "env A=1 notes --open"}))
        << "every action's command, and no other group's";
    EXPECT_TRUE(entry->isApplication());
}

// An exact match wins, then the language alone, then the plain Name: fr_FR has no line of its own
// and takes fr, while en_US takes "Notes". The order of the lines does not matter, as the plain
// Name stands between the localized ones.
TEST(DesktopEntryTest, PicksTheNameOfTheLocale) {
    const std::string text = "[Desktop Entry]\nType=Application\nName[fr_CA]=Notes québécoises\n"
                             "Name[fr]=Notes françaises\nName=Notes\nName[de]=Notizen\n";
    const std::pair<const char*, const char*> cases[] = {
        {"fr_CA", "Notes québécoises"},
        {"fr_FR", "Notes françaises"},
        {"de_DE", "Notizen"},
        {"en_US", "Notes"},
        {"", "Notes"},
    };
    for (const auto& [locale, name] : cases)
        EXPECT_EQ(DesktopEntry::parse(text, locale)->name, name) << locale;
}

TEST(DesktopEntryTest, BadInputLosesTheBadFieldOrTheEntry) {
    // 10u << 20 is 10'485'760 characters, all in one line.
    const std::string longLine(10u << 20, 'x');
    // `entry` says whether `parse` gives anything at all. Where it is false, the loop moves on
    // before `name` and `application` are compared.
    struct Case {
        const char* what;
        std::string text;
        bool entry;
        std::optional<std::string> name;
        bool application;
    };
    // Without a main group there is no entry. Inside one, a bad value costs only itself: the name
    // that is not UTF-8 goes missing, yet the entry is still an application, and a broken
    // localized name gives way to the plain one. Hidden=true and Type=Link keep the entry and its
    // name, but it no longer counts as an application.
    const Case cases[] = {
        {"no main group", "[Desktop Action]\nType=Application\nName=Tool\n", false, {}, false},
        {"no group at all", "Type=Application\nName=Tool\n", false, {}, false},
        {"binary garbage",
         std::string("\x7f"
                     "ELF\0\0\x01[Desktop",
                     12),
         false,
         {},
         false},
        {"invalid UTF-8 name", "[Desktop Entry]\nType=Application\nName=T\xff\xfeol\n", true, {}, true},
        {"invalid localized name falls back", "[Desktop Entry]\nType=Application\nName=Tool\nName[fr]=\xc3\n",
         true, "Tool", true},
        {"10 MB line skipped",
         "[Desktop Entry]\nType=Application\nName=" + longLine + "\nIcon=x\n",
         true,
         {},
         true},
        {"hidden", "[Desktop Entry]\nType=Application\nName=Tool\nHidden=true\n", true, "Tool", false},
        {"a link, not an application", "[Desktop Entry]\nType=Link\nName=Site\n", true, "Site", false},
        {"empty", "", false, {}, false},
    };
    for (const Case& c : cases) {
        const auto entry = DesktopEntry::parse(c.text, "fr_CA");
        ASSERT_EQ(entry.has_value(), c.entry) << c.what;
        if (!entry) continue;
        EXPECT_EQ(entry->name, c.name) << c.what;
        EXPECT_EQ(entry->isApplication(), c.application) << c.what;
    }
}

// Unlike Hidden=true, NoDisplay does not change `isApplication`, so code that wants to leave such
// entries out has to look at `noDisplay` itself.
TEST(DesktopEntryTest, NoDisplayIsStillAnApplication) {
    const auto entry =
        DesktopEntry::parse("[Desktop Entry]\nType=Application\nName=Helper\nNoDisplay=true\n", "");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->noDisplay);
    EXPECT_TRUE(entry->isApplication());
}

// An id is the path below the folder, with slashes turned into hyphens and the ending dropped:
// kde/tool.desktop gives "kde-tool". Content is not judged here, as these files hold nothing but a
// group header.
TEST(DesktopEntryTest, FilesCarryTheirDesktopFileIds) {
    test::TempDir dir;
    dir.writeFile("apps/org.example.Notes.desktop", "[Desktop Entry]\n");
    dir.writeFile("apps/kde/tool.desktop", "[Desktop Entry]\n");
    dir.writeFile("apps/readme.txt", "");
    dir.makeDir("apps/folder.desktop");
    // If linked folders were followed, tool.desktop would be listed a second time as
    // "linked-tool".
    ASSERT_EQ(::symlink((dir / "apps/kde").c_str(), (dir / "apps/linked").c_str()), 0);
    const auto files = DesktopEntry::files(dir / "apps");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"kde-tool", dir / "apps/kde/tool.desktop"},
        {"org.example.Notes", dir / "apps/org.example.Notes.desktop"},
    };
    // Vectors compare in order, so the list has to come back as written here, whatever order the
    // file system gives.
    EXPECT_EQ(files, expected) << "a linked folder is not followed, a folder is no entry";
    EXPECT_TRUE(DesktopEntry::files(dir / "missing").empty());
}

TEST(DesktopEntryTest, ReadFollowsLinksToRegularFilesOnly) {
    // Dotfile managers link the entries of ~/.local/share/applications to their own copies.
    test::TempDir dir;
    const std::string real =
        dir.writeFile("dotfiles/real.desktop", "[Desktop Entry]\nType=Application\nName=Real\n");
    // 600u << 10 is 614'400 characters, far below the 10 MB line used for `parse` above, and still
    // no name may come out of it.
    dir.writeFile("dotfiles/huge.desktop", "[Desktop Entry]\nName=" + std::string(600u << 10, 'x') + "\n");
    dir.makeDir("dotfiles/folder.desktop");
    ASSERT_EQ(::mkfifo((dir / "dotfiles/fifo.desktop").c_str(), 0600), 0);
    const std::pair<const char*, const char*> links[] = {
        {"link.desktop", "dotfiles/real.desktop"},      {"chain.desktop", "link.desktop"},
        {"huge-link.desktop", "dotfiles/huge.desktop"}, {"folder-link.desktop", "dotfiles/folder.desktop"},
        {"fifo-link.desktop", "dotfiles/fifo.desktop"}, {"dangling.desktop", "dotfiles/gone.desktop"},
    };
    // ::symlink does not look at its target, so the dangling link is made like the others.
    for (const auto& [name, target] : links)
        ASSERT_EQ(::symlink((dir / target).c_str(), (dir / name).c_str()), 0);
    // Nothing ever writes to this FIFO or to the linked one, so a `read` that waited for a writer
    // would never return.
    ASSERT_EQ(::mkfifo((dir / "fifo.desktop").c_str(), 0600), 0);

    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {real, "Real"},
        {dir / "link.desktop", "Real"},
        {dir / "chain.desktop", "Real"},
        {dir / "huge-link.desktop", std::nullopt},
        {dir / "folder-link.desktop", std::nullopt},
        {dir / "fifo-link.desktop", std::nullopt}, // and does not block
        {dir / "fifo.desktop", std::nullopt},
        {dir / "dangling.desktop", std::nullopt},
    };
    for (const auto& [path, name] : cases) {
        const auto entry = DesktopEntry::read(path, "");
        // A file that gives no entry and an entry without a name both compare as nullopt here.
        EXPECT_EQ(entry ? entry->name : std::nullopt, name) << path;
    }
}

// Two rounds of unescaping apply. C++ source with eight backslashes puts four in the file, the key
// file's escapes leave two, and Exec's quoting leaves one: a\b. Field codes such as %U and %i
// vanish, and %% becomes a single percent sign. $HOME stays as text, since nothing expands
// variables. An unclosed quote, or an Exec that leaves no word at all, gives no command, while a
// quoted empty string is a word of its own.
TEST(DesktopEntryTest, CommandSplitsExecByTheQuotingRules) {
    using Words = std::vector<std::string>;
    // Written as in the file: the key file's own escapes come first, then Exec's quoting.
    const std::pair<const char*, std::optional<Words>> cases[] = {
        {"/opt/tool/run %U", Words{"/opt/tool/run"}},
        {"  env  FOO=1   tool --flag  ", Words{"env", "FOO=1", "tool", "--flag"}},
        {"\"/home/u/My Apps/Tool/tool\" --open %f", Words{"/home/u/My Apps/Tool/tool", "--open"}},
        {"/home/u/My\\sApps/tool", Words{"/home/u/My", "Apps/tool"}}, // a blank not quoted separates
        // Outside quotes a backslash keeps the next character, after the file's own escapes.
        {"/home/u/opt/My\\\\ Alpha/beta %F", Words{"/home/u/opt/My Alpha/beta"}},
        {"tool a\\\\\\\\b", Words{"tool", "a\\b"}},
        {"tool a\\\\", Words{"tool", "a\\"}}, // a lone backslash at the end stays: nothing past it is read
        {"\"/a/say \\\\\"hi\\\\\" \\\\$HOME\"", Words{"/a/say \"hi\" $HOME"}},
        {"tool --percent=100%% %i %c %k", Words{"tool", "--percent=100%"}},
        {"\"\" tool", Words{"", "tool"}},
        {"sh -c 'exec \"$0\" --x' %U", Words{"sh", "-c", "exec \"$0\" --x"}},
        {"\"/unterminated/tool --x", std::nullopt},
        {"sh -c 'unterminated", std::nullopt},
        {"%U", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [exec, words] : cases) {
        // Only the group header and Exec are written: `command` does not need a Type, and `exec`
        // must hold no line break, which would end the value.
        const auto entry = DesktopEntry::parse(std::string("[Desktop Entry]\nExec=") + exec + "\n", "");
        ASSERT_TRUE(entry) << exec;
        EXPECT_EQ(entry->command(), words) << exec;
    }
    // A missing Exec key gives no command, just as an empty one does.
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nName=No Exec\n", "")->command());
}

} // namespace
} // namespace pelx
