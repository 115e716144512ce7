/*
 * Checks how files of one size are read side by side in chunks and told apart. Each call gives one
 * result per path, in the order of the paths, and reports the bytes read through a callback. Those
 * byte counts show that refused files cost nothing, that files already told apart need not be read
 * to the end, and that a cancel stops the reading before the next chunk.
 */
#include "DuplicateDetection/ContentMatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "DuplicateDetection/Sha256Stream.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using Outcome = ContentMatcher::File::Outcome;

std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

// Feeds the contents in one piece, so a matching digest also shows that reading in chunks does not
// change the result.
std::string digestOf(const std::string& contents) {
    Sha256Stream digest;
    digest.feed(std::as_bytes(std::span(contents)));
    const Sha256Stream::Digest bytes = digest.finish();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

const auto never = [] { return false; };

class ContentMatcherTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(ContentMatcherTest, OneFileIsDigestedAloneUnlessItCannotBe) {
    const std::string path = dir.writeFile("abc", "abc");
    int64_t counted = 0;
    const auto count = [&](int bytes) { counted += bytes; };
    // The set is passed as incomplete, so a lone file is digested rather than called unique.
    const auto one = [&](const std::string& p, int64_t size, const std::function<bool()>& cancelled) {
        return ContentMatcher::match(std::vector{p}, size, false, cancelled, count).front();
    };
    const ContentMatcher::File file = one(path, 3, never);
    EXPECT_EQ(file.outcome, Outcome::digested);
    EXPECT_EQ(file.digest, digestOf("abc"));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(file.identity, FileIdentity::of(status));
    EXPECT_EQ(counted, 3);

    const std::string link = dir / "link";
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // None of the five refusals below may report a byte, so each has to come before a first chunk
    // is counted.
    counted = 0;
    EXPECT_EQ(one(path, 4, never).outcome, Outcome::unreadable); // another size than scanned
    EXPECT_EQ(one(path, 3, [] { return true; }).outcome, Outcome::unreadable);
    // The link's target has the right size and was digested above, so what is refused here is the
    // link itself.
    EXPECT_EQ(one(link, 3, never).outcome, Outcome::unreadable);
    EXPECT_EQ(one(pipe, 0, never).outcome, Outcome::unreadable);
    EXPECT_EQ(one(dir.path(), 0, never).outcome, Outcome::unreadable);
    EXPECT_EQ(counted, 0);
}

// Files parting at and around chunk edges: every file digested gets its own contents' digest,
// whichever files it was read beside; in a complete set a file no other matches is unique.
TEST_F(ContentMatcherTest, SplitsAtTheFirstDifferenceAndDigestsEachContent) {
    constexpr size_t chunk = ContentMatcher::chunkSize;
    // Two full chunks and a partial one of 100 bytes, so differences can fall in a first, middle
    // or short last read.
    const size_t size = 2 * chunk + 100;
    const std::string base = randomBytes(size, 1);
    // Flips one bit, so the copy is sure to differ from base at this position alone; two copies
    // flipped at the same place are equal.
    const auto flipped = [&](size_t position) {
        std::string bytes = base;
        bytes[position] ^= 0x40;
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::string> contents;
        std::vector<Outcome> complete; ///< outcomes when the files are every candidate of the size
        bool readsLess;                ///< then, a file parts from all others before the last chunk
    };
    const Outcome digested = Outcome::digested;
    const Outcome unique = Outcome::unique;
    // In the fourth case the first chunk splits files 0 and 3 from 1, 2 and 4, and the second
    // splits 1 from 2 and 4. File 1 is then alone with the last chunk unread, which makes it
    // unique and saves reading.
    const Case cases[] = {
        {"all equal", {base, base, base}, {digested, digested, digested}, false},
        {"last byte", {base, flipped(size - 1), base}, {digested, unique, digested}, false},
        {"first byte", {flipped(0), base, base}, {unique, digested, digested}, true},
        {"first chunk's end and second chunk's start",
         {flipped(chunk - 1), base, flipped(chunk), flipped(chunk - 1), flipped(chunk)},
         {digested, unique, digested, digested, digested},
         true},
        {"three ways in the second chunk",
         {flipped(chunk + 5), flipped(chunk + 6), base, flipped(chunk + 5), flipped(chunk + 6), base},
         {digested, digested, digested, digested, digested, digested},
         false},
        {"all different", {base, flipped(10), flipped(chunk * 2 + 50)}, {unique, unique, unique}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir local;
        std::vector<std::string> paths;
        for (size_t i = 0; i < c.contents.size(); ++i)
            paths.push_back(local.writeFile("f" + std::to_string(i), c.contents[i]));
        // In an incomplete set a file with no match here may have one elsewhere, so all are
        // digested, which takes reading them to the end.
        for (const bool complete : {false, true}) {
            SCOPED_TRACE(complete);
            int64_t read = 0;
            const auto files = ContentMatcher::match(paths, static_cast<int64_t>(size), complete, never,
                                                     [&](int bytes) { read += bytes; });
            ASSERT_EQ(files.size(), paths.size());
            for (size_t i = 0; i < files.size(); ++i) {
                SCOPED_TRACE(i);
                ASSERT_EQ(files[i].outcome, complete ? c.complete[i] : Outcome::digested);
                if (files[i].outcome == Outcome::digested) {
                    EXPECT_EQ(files[i].digest, digestOf(c.contents[i]));
                }
            }
            if (complete && c.readsLess) {
                EXPECT_LT(read, static_cast<int64_t>(size * paths.size()));
            } else {
                EXPECT_EQ(read, static_cast<int64_t>(size * paths.size()));
            }
        }
    }
}

// A cancel is seen before every step: once it is, no file is read again and none is finished.
TEST_F(ContentMatcherTest, ACancelStopsTheReadingAtTheNextStep) {
    // Five chunks outlast the longest run of 3 steps, so the cancel comes before the end of the
    // files in each round.
    const size_t size = 5 * ContentMatcher::chunkSize;
    const std::string contents = randomBytes(size, 2);
    const std::vector<std::string> paths{dir.writeFile("a", contents), dir.writeFile("b", contents)};
    // One more ask than steps is answered false. With 1, two asks pass and the third cancels,
    // after one chunk of each of the two files, 2 * chunkSize bytes, was read; with 0, one ask
    // passes and nothing is read.
    for (const int stepsBeforeCancel : {0, 1, 3}) {
        SCOPED_TRACE(stepsBeforeCancel);
        int asked = 0;
        int64_t read = 0;
        const auto files = ContentMatcher::match(
            paths, static_cast<int64_t>(size), true, [&] { return asked++ > stepsBeforeCancel; },
            [&](int bytes) { read += bytes; });
        EXPECT_EQ(read, static_cast<int64_t>(2 * ContentMatcher::chunkSize) * stepsBeforeCancel);
        for (const ContentMatcher::File& file : files) EXPECT_EQ(file.outcome, Outcome::unreadable);
    }
}

} // namespace
} // namespace pelx
