#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Applications/ProgramFolderContents.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

/// The mount table as the kernel writes it, read instead of the machine's: a mount that may
/// not answer is never looked into, and a mount point written with the kernel's escapes is
/// found by its real name.
TEST(ProgramFolderContents, AMountListedInsideIsFoundWithoutLookingAtIt) {
    test::TempDir root;
    const std::string tool = root.makeDir("opt/Tool");
    root.writeFile("opt/Tool/tool");
    const std::string spaced = root.makeDir("opt/Spaced");
    root.makeDir("opt/Spaced/My Data");
    const std::string served = root.makeDir("opt/Served");
    root.makeDir("opt/Served/remote");
    const std::string written = root.path();
    std::string escapedRoot;
    for (const char c : written) escapedRoot += c == ' ' ? std::string("\\040") : std::string(1, c);
    root.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                          "2 1 0:50 / " +
                                              escapedRoot +
                                              "/opt/Spaced/My\\040Data rw - tmpfs none rw\n"
                                              "3 1 0:51 / " +
                                              escapedRoot +
                                              "/opt/Served/remote rw - fuse.sshfs me@host: rw\n");
    const ProgramFolderContents::Sources sources{
        .places = {.procRoot = root / "proc"},
        // Every folder reads as one mount: only the table tells the mounts apart.
        .mountOf = [](const std::string&) -> std::optional<uint64_t> { return 1; },
    };
    ProgramFolderContents contents({}, sources);
    EXPECT_FALSE(contents.holdsMoreThanAProgram(tool));
    EXPECT_TRUE(contents.holdsMoreThanAProgram(spaced));
    EXPECT_TRUE(contents.holdsMoreThanAProgram(served));
    // A folder that cannot be told about holds more than a program, as far as anyone knows.
    EXPECT_TRUE(contents.holdsMoreThanAProgram(root / "opt/Missing"));
    const ProgramFolderContents::Sources unknownMounts{
        .places = {.procRoot = root / "proc"},
        .mountOf = [](const std::string&) -> std::optional<uint64_t> { return std::nullopt; },
    };
    EXPECT_TRUE(ProgramFolderContents({}, unknownMounts).holdsMoreThanAProgram(tool));
}

/// A user's or base folder is looked for as written and where its links lead; one whose links
/// cannot be followed may lead anywhere, into the folder too.
TEST(ProgramFolderContents, KeptFoldersAreComparedWhereTheyLead) {
    test::TempDir root;
    const std::string tool = root.makeDir("opt/Tool");
    root.makeDir("opt/Tool/data");
    std::filesystem::create_symlink(root / "opt/Tool/data", root / "Data");
    std::filesystem::create_symlink(root / "Loop", root / "Loop");
    const ProgramFolderContents::Sources sources{
        .places = {},
        .mountOf = [](const std::string&) -> std::optional<uint64_t> { return 1; },
    };
    struct Case {
        std::string kept;
        bool holds;
    };
    const Case cases[] = {
        {root / "Documents", false}, {root / "opt/Tool/data", true}, {root / "Data", true},
        {root / "Data/Inbox", true}, {root / "Loop", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramFolderContents({c.kept}, sources).holdsMoreThanAProgram(tool), c.holds) << c.kept;
}

/// One object judges a folder once: asked again it neither walks the folder nor reads the mount
/// table again, and a folder holding a kept folder is refused before either is read.
TEST(ProgramFolderContents, EachFolderIsWalkedOnceAndRefusedBeforeAnyWalk) {
    test::TempDir root;
    const std::string tool = root.makeDir("opt/Tool");
    root.makeDir("opt/Tool/lib/plugins");
    root.makeDir("opt/Tool/share");
    const std::string repo = root.makeDir("opt/Repo");
    root.writeFile("opt/Repo/.git/HEAD");
    std::map<std::string, int> asked;
    int tableReads = 0;
    const ProgramFolderContents::Sources sources{
        .places = {},
        .mountOf = [&](const std::string& path) -> std::optional<uint64_t> {
            ++asked[path];
            return 1;
        },
        .mounts =
            [&] {
                ++tableReads;
                return MountTable{};
            },
    };
    ProgramFolderContents contents({root / "Documents"}, sources);
    for (int entry = 0; entry < 10; ++entry) EXPECT_FALSE(contents.holdsMoreThanAProgram(tool));
    EXPECT_TRUE(contents.holdsMoreThanAProgram(repo));
    EXPECT_TRUE(contents.holdsMoreThanAProgram(repo));
    const std::map<std::string, int> walked{
        {tool, 1}, {tool + "/lib", 1}, {tool + "/lib/plugins", 1}, {tool + "/share", 1}, {repo, 1}};
    EXPECT_EQ(asked, walked);
    EXPECT_EQ(tableReads, 1);

    asked.clear();
    tableReads = 0;
    ProgramFolderContents keeping({tool + "/share"}, sources);
    EXPECT_TRUE(keeping.holdsMoreThanAProgram(tool));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(tableReads, 0);
}

} // namespace
} // namespace pelx
