#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "DuplicateDetection/DuplicateFinder.h"
#include "DuplicateDetection/HandTree.h"
#include "DuplicateDetection/Sha256Stream.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::handTree;
using test::TempDir;

std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

std::vector<std::string> pathsOf(const DuplicateGroup& group) {
    std::vector<std::string> paths;
    for (const DuplicateFile& f : group.files) paths.push_back(f.path);
    return paths;
}

std::string hex(const std::string& bytes) {
    std::string text;
    char digits[3];
    for (const char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        text += digits;
    }
    return text;
}

/// A sampler that counts its calls and otherwise samples as the default does.
struct CountingSampler {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    DuplicateFinder::Sampler sampler() const {
        return [calls = calls](const std::string& path, int64_t size) {
            ++*calls;
            return DuplicateFinder::sampleHash(path, size);
        };
    }
};

class DuplicateFinderTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(DuplicateFinderTest, NothingToCompareStartsNoWork) {
    dir.writeFile("a", "1");
    dir.writeFile("b", "22");
    dir.writeFile("empty1");
    dir.writeFile("empty2");
    const auto tree = handTree(dir.path());
    for (const int64_t minimum : {int64_t{-5}, int64_t{0}, int64_t{1}}) {
        CountingSampler counting;
        DuplicateFinder finder(counting.sampler());
        EXPECT_EQ(finder.progress(), DuplicateProgress{});
        const DuplicateResult result = finder.run(*tree, {.minimumSize = minimum});
        EXPECT_TRUE(result.groups.empty()) << minimum;
        EXPECT_EQ(result.candidates, 0);
        EXPECT_EQ(result.bytesHashed, 0);
        EXPECT_EQ(*counting.calls, 0);
        EXPECT_EQ(finder.progress().stage, DuplicateProgress::Stage::done);
    }
}

TEST_F(DuplicateFinderTest, SamplesOnlyFilesAboveThreeWindows) {
    struct Case {
        size_t size;
        int samples;
    };
    for (const Case c : {Case{1'000, 0}, Case{49'152, 0}, Case{49'153, 2}}) {
        TempDir local;
        const std::string contents = randomBytes(c.size, 1);
        local.writeFile("x/one", contents);
        local.writeFile("y/two", contents);
        local.writeFile("z/other", randomBytes(c.size + 1, 2));
        const auto tree = handTree(local.path());
        CountingSampler counting;
        DuplicateFinder finder(counting.sampler());
        const DuplicateResult result = finder.run(*tree);
        EXPECT_EQ(*counting.calls, c.samples) << c.size;
        ASSERT_EQ(result.groups.size(), 1u) << c.size;
        EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{local / "x/one", local / "y/two"}));
        EXPECT_EQ(result.groups[0].logicalSize, static_cast<int64_t>(c.size));
        EXPECT_EQ(result.candidates, 2);
        EXPECT_EQ(result.bytesHashed, static_cast<int64_t>(2 * c.size));
    }
}

TEST_F(DuplicateFinderTest, FullDigestSeparatesFilesEqualInTheWindows) {
    const std::string contents = randomBytes(200'000, 3);
    std::string differs = contents;
    differs[60'000] ^= 1; // between the start and middle windows
    const std::string a = dir.writeFile("a", contents);
    const std::string b = dir.writeFile("b", differs);
    ASSERT_EQ(DuplicateFinder::sampleHash(a, 200'000), DuplicateFinder::sampleHash(b, 200'000));

    DuplicateFinder finder;
    const DuplicateResult result = finder.run(*handTree(dir.path()));
    EXPECT_TRUE(result.groups.empty());
    EXPECT_EQ(result.bytesHashed, 400'000);
    EXPECT_TRUE(result.unreadable.empty());
    const DuplicateProgress progress = finder.progress();
    EXPECT_EQ(progress.stage, DuplicateProgress::Stage::done);
    EXPECT_EQ(progress.filesTotal, 2);
    EXPECT_EQ(progress.filesDone, 2);
}

TEST_F(DuplicateFinderTest, GroupsCarryDigestSizesAndOrder) {
    const std::string big = randomBytes(300'000, 4);
    const std::string small = randomBytes(5'000, 5);
    for (const char* name : {"b/big", "a/big", "c/big"}) dir.writeFile(name, big);
    for (const char* name : {"s1", "s2"}) dir.writeFile(name, small);
    dir.writeFile("decoy", big.substr(0, 299'999) + "x");

    for (const int workers : {1, 3}) {
        DuplicateFinder finder;
        const DuplicateResult result = finder.run(*handTree(dir.path()), {.workers = workers});
        ASSERT_EQ(result.groups.size(), 2u);
        const DuplicateGroup& first = result.groups[0];
        EXPECT_EQ(pathsOf(first), (std::vector<std::string>{dir / "a/big", dir / "b/big", dir / "c/big"}));
        Sha256Stream digest;
        digest.feed(std::as_bytes(std::span(big)));
        const auto expected = digest.finish();
        EXPECT_EQ(first.digest, hex(std::string(expected.begin(), expected.end())));
        EXPECT_EQ(first.redundantLogical(), 600'000);
        EXPECT_EQ(pathsOf(result.groups[1]), (std::vector<std::string>{dir / "s1", dir / "s2"}));
        EXPECT_EQ(result.candidates, 6);
        EXPECT_FALSE(result.cancelled);
        const DuplicateFile& copy = first.files[0];
        struct stat status {};
        ::lstat(copy.path.c_str(), &status);
        EXPECT_EQ(copy.fileID, status.st_ino);
        EXPECT_EQ(copy.allocatedSize, status.st_blocks * 512);
        EXPECT_EQ(copy.modified, Date(std::chrono::seconds(status.st_mtime)));
    }
}

TEST_F(DuplicateFinderTest, NamesThatAreNotUtf8StayByteExact) {
    const std::string odd = dir.writeFile("caf\xe9", "same contents");
    dir.writeFile("plain", "same contents");
    const DuplicateResult result = DuplicateFinder().run(*handTree(dir.path()));
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{odd, dir / "plain"}));
}

TEST_F(DuplicateFinderTest, HardLinksAreOneFile) {
    const std::string contents = randomBytes(70'000, 6);
    const std::string counted = dir.writeFile("a/counted", contents);
    const std::string second = dir / "b/second";
    dir.makeDir("b");
    ASSERT_EQ(::link(counted.c_str(), second.c_str()), 0);
    const std::string third = dir.writeFile("c/third", contents);
    const auto tree = handTree(dir.path());

    // The counted link stands for the file and names its further link.
    DuplicateResult result = DuplicateFinder().run(*tree);
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{counted, third}));
    EXPECT_EQ(result.groups[0].files[0].hardLinkPaths, std::vector<std::string>{second});
    EXPECT_TRUE(result.groups[0].files[1].hardLinkPaths.empty());
    EXPECT_EQ(result.candidates, 2);

    // Under a folder, only links beneath it are named.
    const std::string local = dir.writeFile("a/local", contents);
    const auto treeWithLocal = handTree(dir.path());
    result = DuplicateFinder().run(*treeWithLocal, {.under = *treeWithLocal->index(dir / "a")});
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{counted, local}));
    EXPECT_TRUE(result.groups[0].files[0].hardLinkPaths.empty());
    ASSERT_EQ(::unlink(local.c_str()), 0);

    // A folder holding only the further name does not consider the file at all.
    result = DuplicateFinder().run(*tree, {.under = *tree->index(dir / "b")});
    EXPECT_TRUE(result.groups.empty());
    EXPECT_EQ(result.candidates, 0);

    // Two names alone never form a group.
    ASSERT_EQ(::unlink(third.c_str()), 0);
    result = DuplicateFinder().run(*handTree(dir.path()));
    EXPECT_TRUE(result.groups.empty());
}

TEST_F(DuplicateFinderTest, SameInodeOnAnotherDeviceIsAnotherFile) {
    const std::string contents = randomBytes(10'000, 7);
    const std::string counted = dir.writeFile("here/file", contents);
    const std::string copy = dir.writeFile("here/copy", contents);
    dir.writeFile("there/stranger", "x");
    const auto tree = handTree(dir.path());
    const int32_t there = *tree->index(dir / "there");
    const int32_t file = *tree->index(counted);
    const int32_t stranger = *tree->index(dir / "there/stranger");
    // As a scan across two btrfs subvolumes records them: "there" lies on its own device, and
    // its file happens to carry the same inode number as "here/file".
    tree->setDevice(there, tree->rootDevice() + 1);
    tree->mutableNode(file).flags.insert(NodeFlags::hardLinked);
    tree->mutableNode(stranger).flags.insert({NodeFlags::hardLinked, NodeFlags::hardLinkDuplicate});
    tree->mutableNode(stranger).fileID = tree->mutableNode(file).fileID;

    DuplicateResult result = DuplicateFinder().run(*tree, {.minimumSize = 0});
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{copy, counted}));
    EXPECT_TRUE(result.groups[0].files[1].hardLinkPaths.empty());

    // On the same device the further name is the file's.
    tree->setDevice(there, tree->rootDevice());
    result = DuplicateFinder().run(*tree, {.minimumSize = 0});
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(result.groups[0].files[1].hardLinkPaths, std::vector<std::string>{dir / "there/stranger"});
}

TEST_F(DuplicateFinderTest, PackageContentsOnlyWhenAsked) {
    const std::string contents = randomBytes(2'000, 8);
    const std::string inside = dir.writeFile("Tool.app/Contents/data", contents);
    const std::string outside = dir.writeFile("data", contents);
    const auto tree = handTree(dir.path());
    EXPECT_TRUE(DuplicateFinder().run(*tree).groups.empty());
    const DuplicateResult result = DuplicateFinder().run(*tree, {.includePackageContents = true});
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{inside, outside}));
}

TEST_F(DuplicateFinderTest, MinimumSizeAndDatalessFiles) {
    dir.writeFile("small1", "tiny");
    dir.writeFile("small2", "tiny");
    dir.writeFile("cloud1", "remote contents");
    dir.writeFile("cloud2", "remote contents");
    const auto tree = handTree(dir.path());
    tree->mutableNode(*tree->index(dir / "cloud1")).flags.insert(NodeFlags::dataless);
    EXPECT_TRUE(DuplicateFinder().run(*tree, {.minimumSize = 5}).groups.empty());
    EXPECT_EQ(DuplicateFinder().run(*tree, {.minimumSize = 4}).groups.size(), 1u);
}

TEST_F(DuplicateFinderTest, FilesChangedAfterTheScanAreUnreadable) {
    struct Case {
        const char* name;
        size_t size;
        void (*change)(const std::string& path);
    };
    static const auto smaller = +[](const std::string& p) { ::truncate(p.c_str(), 10); };
    static const auto larger = +[](const std::string& p) { std::ofstream(p, std::ios::app) << "more"; };
    static const auto gone = +[](const std::string& p) { ::unlink(p.c_str()); };
    static const auto fifo = +[](const std::string& p) {
        ::unlink(p.c_str());
        ::mkfifo(p.c_str(), 0600);
    };
    const Case cases[] = {
        {"smaller, small", 3'000, smaller},  {"larger, small", 3'000, larger},
        {"gone, small", 3'000, gone},        {"FIFO, small", 3'000, fifo},
        {"smaller, large", 90'000, smaller}, {"larger, large", 90'000, larger},
        {"gone, large", 90'000, gone},       {"FIFO, large", 90'000, fifo},
    };
    for (const Case& c : cases) {
        TempDir local;
        const std::string contents = randomBytes(c.size, 9);
        const std::string keptA = local.writeFile("a", contents);
        const std::string keptB = local.writeFile("b", contents);
        const std::string changed = local.writeFile("c", contents);
        const auto tree = handTree(local.path());
        c.change(changed);
        const DuplicateResult result = DuplicateFinder().run(*tree);
        EXPECT_EQ(result.unreadable, std::vector<std::string>{changed}) << c.name;
        ASSERT_EQ(result.groups.size(), 1u) << c.name;
        EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{keptA, keptB})) << c.name;
    }
}

TEST_F(DuplicateFinderTest, CancelDuringSamplingReadsNothingMore) {
    const std::string large = randomBytes(60'000, 10);
    const std::string small = randomBytes(1'000, 11);
    for (const char* name : {"l1", "l2", "l3"}) dir.writeFile(name, large);
    for (const char* name : {"s1", "s2"}) dir.writeFile(name, small);
    const auto tree = handTree(dir.path());

    DuplicateFinder* current = nullptr;
    std::atomic<int> calls = 0;
    DuplicateFinder finder([&](const std::string& path, int64_t size) {
        if (calls++ == 0) current->cancel();
        return DuplicateFinder::sampleHash(path, size);
    });
    current = &finder;
    const DuplicateResult result = finder.run(*tree, {.workers = 1});
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.groups.empty());
    EXPECT_EQ(result.candidates, 5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result.bytesHashed, 0);
    EXPECT_TRUE(result.unreadable.empty());
    EXPECT_EQ(result.redundantLogical(), 0);
    const DuplicateProgress progress = finder.progress();
    EXPECT_EQ(progress.stage, DuplicateProgress::Stage::done);
    EXPECT_EQ(progress.filesDone, 0); // the hashing stage took no item
}

TEST_F(DuplicateFinderTest, CancelBeforeRunReadsNoFile) {
    for (const char* name : {"l1", "l2"}) dir.writeFile(name, randomBytes(60'000, 12));
    CountingSampler counting;
    DuplicateFinder finder(counting.sampler());
    finder.cancel();
    const DuplicateResult result = finder.run(*handTree(dir.path()));
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(*counting.calls, 0);
    EXPECT_EQ(result.bytesHashed, 0);
    EXPECT_EQ(result.candidates, 2);
}

TEST_F(DuplicateFinderTest, ProgressReadFromAnotherThreadMovesForward) {
    const std::string contents = randomBytes(3 << 20, 14);
    for (int i = 0; i < 6; ++i) dir.writeFile("big" + std::to_string(i), contents);
    for (int i = 0; i < 6; ++i) dir.writeFile("small" + std::to_string(i), "small");
    const auto tree = handTree(dir.path());
    DuplicateFinder finder;
    std::jthread poller([&] {
        DuplicateProgress last;
        while (last.stage != DuplicateProgress::Stage::done) {
            const DuplicateProgress now = finder.progress();
            EXPECT_GE(now.stage, last.stage);
            EXPECT_GE(now.bytesHashed, last.bytesHashed);
            EXPECT_LE(now.filesDone, now.filesTotal);
            last = now;
        }
    });
    const DuplicateResult result = finder.run(*tree, {.workers = 4});
    poller.join();
    EXPECT_EQ(result.groups.size(), 2u);
    EXPECT_EQ(result.bytesHashed, 6 * (3 << 20) + 6 * 5);
    EXPECT_EQ(finder.progress().bytesHashed, result.bytesHashed);
}

TEST_F(DuplicateFinderTest, SampleDigestsTheThreeWindows) {
    const std::string contents = randomBytes(100'001, 13);
    const std::string path = dir.writeFile("f", contents);
    Sha256Stream digest;
    for (const size_t offset : {size_t{0}, size_t{100'001 / 2 - 8'192}, size_t{100'001 - 16'384}})
        digest.feed(std::as_bytes(std::span(contents).subspan(offset, 16'384)));
    const auto expected = digest.finish();
    EXPECT_EQ(DuplicateFinder::sampleHash(path, 100'001), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(DuplicateFinder::sampleHash(path, 100'000), std::nullopt); // size changed
    EXPECT_EQ(DuplicateFinder::sampleHash(dir / "missing", 100'001), std::nullopt);
}

TEST_F(DuplicateFinderTest, FullHashChecksSizeTypeAndCancel) {
    const std::string path = dir.writeFile("abc", "abc");
    const auto never = [] { return false; };
    int64_t counted = 0;
    const auto count = [&](int bytes) { counted += bytes; };
    EXPECT_EQ(hex(DuplicateFinder::fullHash(path, 3, never, count).value_or("")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(counted, 3);
    EXPECT_TRUE(DuplicateFinder::fullHash(path, std::nullopt, never, count));
    EXPECT_FALSE(DuplicateFinder::fullHash(path, 4, never, count));
    counted = 0;
    EXPECT_FALSE(DuplicateFinder::fullHash(
        path, 3, [] { return true; }, count));
    EXPECT_EQ(counted, 0);

    const std::string link = dir / "link";
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    EXPECT_FALSE(DuplicateFinder::fullHash(link, std::nullopt, never, count));
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(DuplicateFinder::fullHash(pipe, std::nullopt, never, count));
    EXPECT_FALSE(DuplicateFinder::fullHash(dir.path(), std::nullopt, never, count));
}

TEST(DuplicateProgressStage, RawValues) {
    using enum DuplicateProgress::Stage;
    for (const auto stage : {grouping, sampling, hashing, done})
        EXPECT_EQ(stageFromRawValue(rawValue(stage)), stage);
    EXPECT_EQ(rawValue(hashing), "hashing");
    EXPECT_EQ(stageFromRawValue("Hashing"), std::nullopt);
}

} // namespace
} // namespace pelx
