/*
 * Checks how an AppImage is told from other files by its leading bytes, and how a display name is
 * cut from a file name. `hasMagic` is tried on byte strings, `isAppImage` on real files, links,
 * folders and a FIFO in a temporary folder, and `displayName` on names alone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Applications/AppImageFile.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// The explicit length of 10 keeps the zero byte at index 7, where a plain C string would end.
// `type` lands at index 10, right after "AI".
std::string header(char type) {
    return std::string("\x7f"
                       "ELF\x02\x01\x01\x00"
                       "AI",
                       10) +
           type + std::string(20, '\0');
}

// Only types 1 and 2 count. Cut to 10 bytes, the header still has "AI" but no type byte, and must
// be refused without reading past the end.
TEST(AppImageFileTest, RecognisesTheMagicBytesOnly) {
    const std::pair<std::string, bool> cases[] = {
        {header(1), true},
        {header(2), true},
        {header(3), false},
        {header(0), false},
        {header(1).substr(0, 10), false},
        {std::string("\x7f"
                     "ELF\x02\x01\x01\x00"
                     "ai\x01",
                     11),
         false},
        {"#!/bin/sh\necho AppImage\n", false},
        {"", false},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(AppImageFile::hasMagic(bytes), expected);
}

TEST(AppImageFileTest, FilesAreJudgedByContentNotByNameOrExecuteBit) {
    test::TempDir dir;
    const std::string image = dir.writeFile("Notes", header(2));
    ::chmod(image.c_str(), 0644);
    const std::string script = dir.writeFile("Fake.AppImage", "#!/bin/sh\n");
    ::chmod(script.c_str(), 0755);
    ASSERT_EQ(::symlink(image.c_str(), (dir / "Link.AppImage").c_str()), 0);
    dir.makeDir("Folder.AppImage");
    EXPECT_TRUE(AppImageFile::isAppImage(image));
    EXPECT_FALSE(AppImageFile::isAppImage(script));
    EXPECT_FALSE(AppImageFile::isAppImage(dir / "Link.AppImage")) << "links are not followed";
    EXPECT_FALSE(AppImageFile::isAppImage(dir / "Folder.AppImage"));
    EXPECT_FALSE(AppImageFile::isAppImage(dir / "missing"));

    // Followed on request, a link counts only when it ends at a regular AppImage; a FIFO never blocks.
    constexpr auto follow = RegularFile::FinalLink::follow;
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a blocking
    // open would hang the test.
    ASSERT_EQ(::mkfifo((dir / "Pipe.AppImage").c_str(), 0600), 0);
    const std::pair<std::string, std::string> links[] = {
        {"Pipe.AppImage", "PipeLink.AppImage"},
        {"Fake.AppImage", "ScriptLink.AppImage"},
        {"Folder.AppImage", "FolderLink.AppImage"},
        {"missing", "Dangling.AppImage"},
    };
    for (const auto& [target, link] : links) {
        // Asserted because a link that was never made would also give false below, and the check
        // would pass for the wrong reason.
        ASSERT_EQ(::symlink((dir / target).c_str(), (dir / link).c_str()), 0);
        EXPECT_FALSE(AppImageFile::isAppImage(dir / link, follow)) << link;
    }
    EXPECT_TRUE(AppImageFile::isAppImage(dir / "Link.AppImage", follow));
    EXPECT_FALSE(AppImageFile::isAppImage(dir / "Pipe.AppImage", follow));
}

// The name ends where a version or an architecture begins, so "Sound-Editor-x86_64" keeps its
// first hyphen. Where cutting would leave nothing, the text stays: "-1.AppImage" gives "-1".
TEST(AppImageFileTest, DisplayNameComesFromTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Krita-5.2.1-x86_64.AppImage", "Krita"},
        {"Notes_v2.0.AppImage", "Notes"},
        {"Sound-Editor-x86_64.appimage", "Sound-Editor"},
        {"Tool.AppImage", "Tool"},
        {"Tool", "Tool"},
        {"-1.AppImage", "-1"},
        {".AppImage", ".AppImage"},
    };
    for (const auto& [file, name] : cases) EXPECT_EQ(AppImageFile::displayName(file), name) << file;
}

} // namespace
} // namespace pelx
