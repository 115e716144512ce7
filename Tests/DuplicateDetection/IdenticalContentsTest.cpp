/*
 * Builds real files, links, folders and pipes in a temporary folder and checks, pair by pair, that
 * two paths count as identical just when both are regular files with the same bytes.
 */
#include "DuplicateDetection/IdenticalContents.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "Support/TempDir.h"

namespace pelx {
namespace {

TEST(IdenticalContentsTest, ComparesRegularFilesByteForByte) {
    const test::TempDir dir;
    const std::string big(3 * (1 << 20) + 17, 'x');
    std::string lastByteDiffers = big;
    lastByteDiffers.back() = 'y';
    std::string secondBlockDiffers = big;
    // Differs at offset 1 MiB + 5, so a comparison that stopped after the first megabyte would
    // miss it.
    secondBlockDiffers[(1 << 20) + 5] = 'y';

    const std::string empty1 = dir.writeFile("empty1"), empty2 = dir.writeFile("empty2");
    const std::string bigA = dir.writeFile("bigA", big), bigB = dir.writeFile("bigB", big);
    const std::string bigLast = dir.writeFile("bigLast", lastByteDiffers);
    const std::string bigSecond = dir.writeFile("bigSecond", secondBlockDiffers);
    // Since big is one repeated letter, dropping a byte leaves an exact prefix, and the length
    // alone tells the two apart.
    const std::string shorter = dir.writeFile("shorter", big.substr(1));
    const std::string folder = dir.makeDir("folder");
    const std::string link = dir / "link";
    ASSERT_EQ(::symlink(bigA.c_str(), link.c_str()), 0);
    const std::string hardLink = dir / "hard";
    ASSERT_EQ(::link(bigA.c_str(), hardLink.c_str()), 0);
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a comparison
    // that did so would hang.
    const std::string fifo2 = dir / "fifo2";
    ASSERT_EQ(::mkfifo(fifo2.c_str(), 0600), 0);

    const struct {
        std::string a, b;
        bool identical;
    } cases[] = {
        {empty1, empty2, true},  {bigA, bigB, true},      {bigA, bigA, true},
        {bigA, hardLink, true},  {bigA, bigLast, false},  {bigA, bigSecond, false},
        {bigA, shorter, false},  {bigA, link, false},     {link, link, false},
        {empty1, folder, false}, {folder, folder, false}, {bigA, dir / "missing", false},
        {fifo, fifo2, false},    {empty1, fifo, false},
    };
    for (const auto& c : cases) EXPECT_EQ(identicalContents(c.a, c.b), c.identical) << c.a << " vs " << c.b;
}

} // namespace
} // namespace pelx
