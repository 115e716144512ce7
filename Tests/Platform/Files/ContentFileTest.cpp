/*
 * Checks that ContentFile reads at offsets and leaves the page cache as it was before. The cache
 * tests follow a fixed order: evict the file, make sure it is gone, read it through ContentFile,
 * close it and count the cached pages. They then warm the cache with plain pread calls and check
 * that a ContentFile read does not evict those pages.
 */
#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/Files/ContentFile.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

/// Pages of the file in the page cache, seen through a mapping (independent of the code tested).
size_t residentPages(const std::string& path) {
    // Mapping a file does not load its pages, so counting leaves the cache unchanged. The file
    // must not be empty, as mmap refuses a length of zero.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    ::fstat(descriptor, &status);
    const auto length = static_cast<size_t>(status.st_size);
    void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, descriptor, 0);
    ::close(descriptor);
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5 bytes need one entry and 262144 bytes need
    // 64.
    std::vector<unsigned char> pages((length + page - 1) / page);
    ::mincore(mapping, length, pages.data());
    ::munmap(mapping, length);
    size_t count = 0;
    // Only the lowest bit of each mincore byte says whether the page is resident.
    for (const unsigned char p : pages) count += p & 1;
    return count;
}

// Dirty pages are not dropped by the advice, so fsync has to come first. A length of 0 covers the
// file to its end. The kernel may still keep pages, which is why callers count them afterwards.
void evict(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(descriptor);
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
    ::close(descriptor);
}

class ContentFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

// Which entries it refuses, with which error, is checked with the other readers in RegularFileTest.
TEST_F(ContentFileTest, ReadsAtOffsetsUpToTheEnd) {
    const std::string file = dir.writeFile("file", "12345");
    const auto opened = ContentFile::open(file);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->size(), 5);
    std::array<std::byte, 8> buffer{};
    // Two of the five bytes lie past offset 3, so the read is short; at offset 5 it returns 0 for
    // the end.
    EXPECT_EQ(opened->readAt(buffer, 3), 2);
    EXPECT_EQ(opened->readAt(buffer, 5), 0);
}

TEST_F(ContentFileTest, ReadsLeaveThePageCacheAsTheyFoundIt) {
    const std::string path = dir.writeFile("data", std::string(256 * 1024, 'x'));
    std::vector<std::byte> buffer(256 * 1024);

    evict(path);
    // Where pages cannot be evicted, as on tmpfs, the counts below would prove nothing.
    if (residentPages(path) != 0) GTEST_SKIP() << "the file system keeps the pages";
    {
        const auto file = ContentFile::open(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->readAt(buffer, 0), 256 * 1024);
    }
    EXPECT_EQ(residentPages(path), 0u) << "pages brought in by the read stay cached";
    {
        const auto file = ContentFile::open(path);
        ASSERT_TRUE(file);
        // With 4096-byte pages this covers bytes 5000 to 21383, starting inside page 1 and ending
        // inside page 5. Both partly read pages have to be dropped too.
        EXPECT_EQ(file->readAt(std::span(buffer).first(16'384), 5'000), 16'384);
    }
    EXPECT_EQ(residentPages(path), 0u) << "the partial pages of an unaligned read stay cached";

    // Pages that were cached before stay cached.
    {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A plain buffered read fills the cache.
        ASSERT_EQ(::pread(descriptor, buffer.data(), buffer.size(), 0), 256 * 1024);
        ::close(descriptor);
    }
    const size_t warm = residentPages(path);
    // With nothing cached, the final comparison would pass without testing anything.
    ASSERT_GT(warm, 0u);
    {
        const auto file = ContentFile::open(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->readAt(buffer, 0), 256 * 1024);
    }
    EXPECT_EQ(residentPages(path), warm);
}

TEST_F(ContentFileTest, SequentialReadsLeaveNoReadAheadBehind) {
    const std::string path = dir.writeFile("large", std::string(6 << 20, 'y'));
    std::vector<std::byte> chunk(1 << 20);

    evict(path);
    if (residentPages(path) != 0) GTEST_SKIP() << "the file system keeps the pages";
    {
        auto file = ContentFile::open(path);
        ASSERT_TRUE(file);
        file->advise(ContentFile::Access::sequential);
        int64_t offset = 0;
        // Signed, so an error of -1 also ends the loop; the total then falls short and the next
        // check fails.
        ssize_t count;
        while ((count = file->readAt(chunk, offset)) > 0) offset += count;
        EXPECT_EQ(offset, 6 << 20);
    }
    // Pages still under read-ahead I/O when they are dropped can survive; at most one chunk's worth.
    const auto chunkPages = static_cast<size_t>((1 << 20) / ::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages one chunk is 256 of the file's 1536 pages.
    EXPECT_LE(residentPages(path), chunkPages);

    // A file cached whole before stays cached whole.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    for (int64_t offset = 0; offset < (6 << 20); offset += 1 << 20)
        ASSERT_EQ(::pread(descriptor, chunk.data(), chunk.size(), offset), 1 << 20);
    ::close(descriptor);
    const size_t warm = residentPages(path);
    // The comparison needs a fully cached file as its starting point.
    if (warm != static_cast<size_t>((6 << 20) / ::sysconf(_SC_PAGESIZE)))
        GTEST_SKIP() << "memory pressure evicted pages of a file just read";
    {
        auto file = ContentFile::open(path);
        ASSERT_TRUE(file);
        file->advise(ContentFile::Access::sequential);
        // Stepping by a full chunk is enough, as the file is exactly six chunks long; the seventh
        // read returns 0 and ends the loop.
        for (int64_t offset = 0; file->readAt(chunk, offset) > 0;) offset += 1 << 20;
    }
    EXPECT_EQ(residentPages(path), warm);
}

} // namespace
} // namespace pelx
