/*
 * Checks RegularFile, the small readers and ContentFile on real files in a temporary folder and on
 * one under /proc. They share one rule, that links, FIFOs, folders and missing names are refused.
 * The reading functions differ in what they do at a size limit and when the reported size is
 * wrong.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Files/ContentFile.h"
#include "Platform/Files/RegularFile.h"
#include "Platform/Files/SmallFile.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

class RegularFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(RegularFileTest, EveryReaderRefusesWhatIsNoRegularFile) {
    const std::string file = dir.writeFile("file", "12345");
    const std::string link = dir / "link";
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct stat status {};
    const OwnedDescriptor opened = RegularFile::openAt(AT_FDCWD, file, &status);
    ASSERT_TRUE(opened.valid());
    EXPECT_EQ(status.st_size, 5);
    // A limit equal to the size is enough: 5 bytes are read with a limit of 5.
    EXPECT_EQ(RegularFile::read(file, 5), "12345");
    EXPECT_EQ(readSmallFile(file), "12345");
    EXPECT_EQ(readSmallFileAt(AT_FDCWD, file, 5), "12345");
    const auto content = ContentFile::open(file);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), 5);

    struct Case {
        std::string path;
        int error;
    };
    // A FIFO with no writer would block a plain open for ever; these return at once.
    for (const Case& c :
         {Case{link, ELOOP}, Case{fifo, EINVAL}, Case{dir.path(), EINVAL}, Case{dir / "no", ENOENT}}) {
        // Cleared so that a value left by an earlier call cannot pass for the expected one. The
        // reads further down may set it again, hence the second reset.
        errno = 0;
        EXPECT_FALSE(RegularFile::openAt(AT_FDCWD, c.path).valid()) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
        EXPECT_FALSE(RegularFile::read(c.path, 100)) << c.path;
        EXPECT_FALSE(readSmallFile(c.path)) << c.path;
        EXPECT_FALSE(readSmallFileAt(AT_FDCWD, c.path, 100)) << c.path;
        errno = 0;
        EXPECT_FALSE(ContentFile::open(c.path)) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
}

TEST_F(RegularFileTest, LimitsRefuseOrCutAsEachReaderPromises) {
    // The file has 40000 + 4 = 40004 bytes, so a limit of 40003 is one too few: readSmallFile then
    // returns the text ending in "tai" and the other two return nothing. The distinct tail shows
    // that the end was read too.
    const std::string file = dir.writeFile("file", std::string(40000, 'a') + "tail");
    struct Case {
        size_t limit;
        std::optional<std::string> small;   // readSmallFile: cut
        std::optional<std::string> smallAt; // readSmallFileAt: refused
        std::optional<std::string> whole;   // RegularFile::read: refused
    };
    const std::string all = std::string(40000, 'a') + "tail";
    const Case cases[] = {
        {0, "", std::nullopt, std::nullopt},
        {3, "aaa", std::nullopt, std::nullopt},
        {40003, all.substr(0, 40003), std::nullopt, std::nullopt},
        {40004, all, all, all},
        {50000, all, all, all},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readSmallFile(file, c.limit), c.small) << c.limit;
        EXPECT_EQ(readSmallFileAt(AT_FDCWD, file, c.limit), c.smallAt) << c.limit;
        EXPECT_EQ(RegularFile::read(file, c.limit), c.whole) << c.limit;
    }
}

TEST_F(RegularFileTest, AFileLongerThanItsReportedSizeIsRefusedWhole) {
    // Files under /proc report size 0 yet have contents: read whole only by the small readers.
    const std::string status = "/proc/self/status";
    // The limit of 1048576 bytes is far above the length of this file, so the refusal comes from
    // the reported size and not from the limit.
    EXPECT_FALSE(RegularFile::read(status, 1 << 20));
    const std::optional<std::string> text = readSmallFileAt(AT_FDCWD, status, 1 << 20);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Name:"), std::string::npos);
}

} // namespace
} // namespace pelx
