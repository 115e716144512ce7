/*
 * Exercises the duplicate search on real files in temporary directories. A typical test writes
 * files, records them with handTree, runs a DuplicateFinder over that tree and checks the groups,
 * the counters and the progress. The search takes candidates of equal size from the tree, sets
 * apart those above 49'152 bytes by a sample of three windows, and then compares whole contents.
 * The tree is a snapshot, so the order of writing, recording and changing files decides what each
 * case proves. The sampler passed to the constructor doubles as a hook in the middle of a run,
 * used here to count calls, cancel, throw or alter a file between sampling and hashing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "DuplicateDetection/ContentMatcher.h"
#include "DuplicateDetection/DuplicateFinder.h"
#include "DuplicateDetection/Sha256Stream.h"
#include "Support/DroppedPrivileges.h"
#include "Support/HandTree.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::handTree;
using test::TempDir;

// The seed fixes the bytes, so two calls with equal arguments give identical contents, and tests
// make duplicates or differing files of one size just by choosing seeds. Each character keeps the
// low eight bits of one generator value, so every byte value can occur, including zero.
std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

// Keeps the order of the group's files, so comparing the result with a list also checks how the
// finder sorts them.
std::vector<std::string> pathsOf(const DuplicateGroup& group) {
    std::vector<std::string> paths;
    for (const DuplicateFile& f : group.files) paths.push_back(f.path);
    return paths;
}

// The buffer holds two digits and the terminating zero. Without the cast to unsigned char, a
// negative char such as 0xe9 would be widened to ffffffe9, and the three-byte buffer would cut
// that to "ff".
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
    // Shared and atomic, because the finder holds its own copy of the sampler and may call it from
    // several workers; all copies must add to the one counter the test reads.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    DuplicateFinder::Sampler sampler() const {
        // Captures the pointer by value, so the sampler refers to the counter itself and not to
        // this struct.
        return [calls = calls](const std::string& path, int64_t size) {
            ++*calls;
            return DuplicateFinder::sampleHash(path, size);
        };
    }
};

// GoogleTest builds a new fixture for each test, so every test starts with its own empty
// directory. Loops that need a clean directory per case declare a further TempDir instead.
class DuplicateFinderTest : public ::testing::Test {
protected:
    TempDir dir;
};

// "a" and "b" have one and two bytes, so neither shares its size. The two empty files do share
// theirs, but they must not become candidates even when the minimum is 0 or negative.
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
        // A run that finds nothing to compare still has to end in the done stage, since a thread
        // polling the progress waits for it.
        EXPECT_EQ(finder.progress().stage, DuplicateProgress::Stage::done);
    }
}

// Three windows of 16'384 bytes make 49'152, and up to that size a sample would read the whole
// file anyway. One byte more, and the two equal files are sampled. The file in "z" is one byte
// larger still, so it has no partner and is neither sampled nor a candidate.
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
        // Only the full comparison counts as hashed: at 49'153 bytes both files were sampled as
        // well, yet the total stays at 98'306.
        EXPECT_EQ(result.bytesHashed, static_cast<int64_t>(2 * c.size));
    }
}

// For 200'000 bytes the windows cover 0 to 16'383, 91'808 to 108'191 and 183'616 to 199'999. Byte
// 60'000 lies in none of them, so the samples agree and only the full comparison can tell the
// files apart.
TEST_F(DuplicateFinderTest, FullDigestSeparatesFilesEqualInTheWindows) {
    const std::string contents = randomBytes(200'000, 3);
    std::string differs = contents;
    differs[60'000] ^= 1; // between the start and middle windows
    const std::string a = dir.writeFile("a", contents);
    const std::string b = dir.writeFile("b", differs);
    // Guards the premise of the test: if the samples differed, the finder would part the files
    // before the step meant to be checked.
    ASSERT_EQ(DuplicateFinder::sampleHash(a, 200'000), DuplicateFinder::sampleHash(b, 200'000));

    DuplicateFinder finder;
    const DuplicateResult result = finder.run(*handTree(dir.path()));
    EXPECT_TRUE(result.groups.empty());
    // Read side by side, the two part in their first chunk and neither is read further.
    EXPECT_EQ(result.bytesHashed, 2 * static_cast<int64_t>(ContentMatcher::chunkSize));
    EXPECT_TRUE(result.unreadable.empty());
    const DuplicateProgress progress = finder.progress();
    EXPECT_EQ(progress.stage, DuplicateProgress::Stage::done);
    EXPECT_EQ(progress.filesTotal, 2);
    // Files that turn out to be unique count as done too; otherwise the progress would stop short
    // of its total.
    EXPECT_EQ(progress.filesDone, 2);
}

// The copies are written in the order b, a, c and must come back sorted by path, with the
// 300'000-byte group ahead of the 5'000-byte one. Both worker counts must give this same order.
TEST_F(DuplicateFinderTest, GroupsCarryDigestSizesAndOrder) {
    const std::string big = randomBytes(300'000, 4);
    const std::string small = randomBytes(5'000, 5);
    for (const char* name : {"b/big", "a/big", "c/big"}) dir.writeFile(name, big);
    for (const char* name : {"s1", "s2"}) dir.writeFile(name, small);
    // Has the size of the big files but another last byte, which falls in the last window. It is
    // therefore a candidate, making six with the three big and two small files, but its sample
    // keeps it out of the group.
    dir.writeFile("decoy", big.substr(0, 299'999) + "x");

    for (const int workers : {1, 3}) {
        DuplicateFinder finder;
        const DuplicateResult result = finder.run(*handTree(dir.path()), {.workers = workers});
        ASSERT_EQ(result.groups.size(), 2u);
        const DuplicateGroup& first = result.groups[0];
        EXPECT_EQ(pathsOf(first), (std::vector<std::string>{dir / "a/big", dir / "b/big", dir / "c/big"}));
        // Computes the digest independently from the contents in memory, to show that the group
        // carries the lowercase hex SHA-256 of the whole file and not that of its sample.
        Sha256Stream digest;
        digest.feed(std::as_bytes(std::span(big)));
        const auto expected = digest.finish();
        EXPECT_EQ(first.digest, hex(std::string(expected.begin(), expected.end())));
        // One of the three copies is kept, so two times 300'000 bytes are redundant.
        EXPECT_EQ(first.redundantLogical(), 600'000);
        EXPECT_EQ(pathsOf(result.groups[1]), (std::vector<std::string>{dir / "s1", dir / "s2"}));
        EXPECT_EQ(result.candidates, 6);
        EXPECT_FALSE(result.cancelled);
        const DuplicateFile& copy = first.files[0];
        struct stat status {};
        ::lstat(copy.path.c_str(), &status);
        EXPECT_EQ(copy.fileID, status.st_ino);
        // st_blocks counts units of 512 bytes, whatever the block size of the file system.
        EXPECT_EQ(copy.allocatedSize, status.st_blocks * 512);
        // Compares whole seconds, leaving out the nanoseconds that lstat also delivers.
        EXPECT_EQ(copy.modified, Date(std::chrono::seconds(status.st_mtime)));
    }
}

// A lone 0xe9 at the end of a name is not valid UTF-8. The path has to pass through tree, reading
// and result unchanged, because a replaced or dropped byte would name a file that does not exist.
TEST_F(DuplicateFinderTest, NamesThatAreNotUtf8StayByteExact) {
    const std::string odd = dir.writeFile("caf\xe9", "same contents");
    dir.writeFile("plain", "same contents");
    const DuplicateResult result = DuplicateFinder().run(*handTree(dir.path()));
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{odd, dir / "plain"}));
}

// Runs four searches over one inode with two names and a separate copy of it. The steps build on
// each other: files are added and removed between them, and the older tree is used again on
// purpose.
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
    // Three names were found but only two files: the further link is not a candidate of its own.
    EXPECT_EQ(result.candidates, 2);

    // Under a folder, only links beneath it are named.
    const std::string local = dir.writeFile("a/local", contents);
    // The first tree was recorded before "a/local" existed, so this step needs a new one.
    const auto treeWithLocal = handTree(dir.path());
    result = DuplicateFinder().run(*treeWithLocal, {.under = *treeWithLocal->index(dir / "a")});
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{counted, local}));
    EXPECT_TRUE(result.groups[0].files[0].hardLinkPaths.empty());
    // Has to go before the last step, which records the directory again: a remaining "a/local"
    // would still form a group with "a/counted".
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

// Inode numbers are unique only within one device, so a further name may be tied to its file only
// when both number and device agree. The test edits the tree by hand to get a clash of numbers
// without needing a second file system.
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
    // Marked as a further name, the stranger is not a candidate itself and can only show up among
    // the hard link paths of another file.
    tree->mutableNode(stranger).flags.insert({NodeFlags::hardLinked, NodeFlags::hardLinkDuplicate});
    tree->mutableNode(stranger).fileID = tree->mutableNode(file).fileID;

    DuplicateResult result = DuplicateFinder().run(*tree, {.minimumSize = 0});
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{copy, counted}));
    // "here/copy" sorts before "here/file", so index 1 is the file whose inode number the stranger
    // borrowed.
    EXPECT_TRUE(result.groups[0].files[1].hardLinkPaths.empty());

    // On the same device the further name is the file's.
    tree->setDevice(there, tree->rootDevice());
    result = DuplicateFinder().run(*tree, {.minimumSize = 0});
    ASSERT_EQ(result.groups.size(), 1u);
    // The stranger holds one byte and the file 10'000, yet it is listed: the link is taken from
    // the inode and device recorded in the tree, not from the contents.
    EXPECT_EQ(result.groups[0].files[1].hardLinkPaths, std::vector<std::string>{dir / "there/stranger"});
}

// Without the option the file inside "Tool.app" is left out, and the one outside has no partner.
// With it both are compared, and the package path comes first because paths sort by byte value,
// where "T" precedes "d".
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

// Every repository gets the same sample hooks; offering one of them, or a ".git/config", as a
// removable copy would break a repository.
TEST_F(DuplicateFinderTest, RepositoryStoresAreLeftOutLikePackages) {
    // The hooks are identical, so an extra group would appear as soon as two of the five stores
    // were let in. The two reports beside the stores show that the rest of a working copy is still
    // searched.
    const std::string hook = randomBytes(2'000, 21);
    const std::string report = randomBytes(3'000, 22);
    for (const char* store : {"one/.git", "two/.git", "three/.hg", "four/.svn", "bare.git"})
        dir.writeFile(std::string(store) + "/hooks/pre-commit.sample", hook);
    const std::vector<std::string> copies{dir.writeFile("one/report.pdf", report),
                                          dir.writeFile("two/report.pdf", report)};
    const auto tree = handTree(dir.path());
    const DuplicateResult result = DuplicateFinder().run(*tree, {.minimumSize = 0});
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(pathsOf(result.groups[0]), copies);
    EXPECT_EQ(DuplicateFinder().run(*tree, {.minimumSize = 0, .includePackageContents = true}).groups.size(),
              2u);
}

// All four pictures are equal, so any cache file let in would make the group longer than two. The
// excluded folders must hold even with includePackageContents, which opens packages but not these
// places.
TEST_F(DuplicateFinderTest, ThumbnailCachesAreLeftOutEvenWithPackageContents) {
    const std::string picture = randomBytes(2'500, 23);
    const std::string photo = dir.writeFile("Pictures/photo.png", picture);
    const std::string copy = dir.writeFile("Pictures/photo (copy).png", picture);
    dir.writeFile(".cache/thumbnails/normal/0f3a.png", picture);
    dir.writeFile(".thumbnails/large/77b1.png", picture);
    const auto tree = handTree(dir.path());
    const DuplicateResult result = DuplicateFinder().run(
        *tree, {.minimumSize = 0,
                .includePackageContents = true,
                .places = {.excludedFolders = {dir / ".cache/thumbnails", dir / ".thumbnails"}}});
    ASSERT_EQ(result.groups.size(), 1u);
    // The copy sorts first, since the space after "photo" has a lower byte value than the dot.
    EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{copy, photo}));
}

// Keeping the copy in the Trash and trashing the other loses both once the Trash is emptied; a
// file of an installed application is removed by its package tool, never as a copy.
TEST_F(DuplicateFinderTest, TrashCopiesNeverAndApplicationInsidesOnlyWithPackageContents) {
    // Each content has its own size, so the three cases cannot mix: the library tests application
    // folders, the movie the home Trash, and the clip the trash folders on another volume.
    const std::string library = randomBytes(1'500, 24);
    const std::string movie = randomBytes(2'500, 25);
    const std::string clip = randomBytes(3'500, 26);
    const std::vector<std::string> insides{
        dir.writeFile(".local/share/flatpak/app/org.mozilla.firefox/x86_64/stable/active/files/libxul.so",
                      library),
        dir.writeFile(".local/share/flatpak/runtime/org.gnome.Platform/x86_64/active/files/libxul.so",
                      library)};
    dir.writeFile("Videos/movie.mkv", movie);
    dir.writeFile(".local/share/Trash/files/movie.mkv", movie);
    dir.writeFile("usb/clip.mp4", clip);
    // The trash folders under "usb" are not among the places passed below, so the finder has to
    // recognise them by their names. There are two of them, so letting them in would show as a
    // group.
    dir.writeFile("usb/.Trash-1000/files/clip.mp4", clip);
    dir.writeFile("usb/.Trash/1000/files/clip.mp4", clip);
    const std::vector<std::string> copies{dir.writeFile("Documents/a.pdf", library),
                                          dir.writeFile("Documents/b.pdf", library)};
    const auto tree = handTree(dir.path());
    const std::string flatpak = dir / ".local/share/flatpak/";
    // The first list is opened by includePackageContents, the second never is. "repo" and
    // "exports" are not created here, so places may name folders that the tree does not hold.
    const LeftOutPlaces places{{flatpak + "app", flatpak + "runtime", flatpak + "repo", flatpak + "exports"},
                               {dir / ".local/share/Trash"}};

    const DuplicateResult plain = DuplicateFinder().run(*tree, {.minimumSize = 0, .places = places});
    ASSERT_EQ(plain.groups.size(), 1u);
    EXPECT_EQ(pathsOf(plain.groups[0]), copies);

    const DuplicateResult all =
        DuplicateFinder().run(*tree, {.minimumSize = 0, .includePackageContents = true, .places = places});
    // Still a single group: the option adds the two application files to the documents, while the
    // movie and the clip are each left with one file outside the Trash.
    ASSERT_EQ(all.groups.size(), 1u);
    EXPECT_EQ(pathsOf(all.groups[0]),
              (std::vector<std::string>{insides[0], insides[1], copies[0], copies[1]}));
}

// The minimum is inclusive: "tiny" has four bytes, so its pair is dropped at 5 and found at 4. The
// cloud files are large enough both times, but with one of them flagged dataless the other has no
// partner.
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

// Every change is tried at 3'000 bytes, where the file goes straight to the full comparison, and
// at 90'000, where the sampler meets it first. Both paths have to report the file as unreadable
// and still group the two that were kept.
TEST_F(DuplicateFinderTest, FilesChangedAfterTheScanAreUnreadable) {
    struct Case {
        const char* name;
        size_t size;
        void (*change)(const std::string& path);
    };
    // The unary plus turns a lambda without captures into a plain function pointer, the type that
    // Case stores.
    static const auto smaller = +[](const std::string& p) { ::truncate(p.c_str(), 10); };
    static const auto larger = +[](const std::string& p) { std::ofstream(p, std::ios::app) << "more"; };
    static const auto gone = +[](const std::string& p) { ::unlink(p.c_str()); };
    // A plain blocking open of a FIFO for reading waits for a writer. None exists here, so a
    // finder that opened it that way would hang the test and not merely fail it.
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
        // Must follow handTree: the tree then holds the old size and kind, which the finder has to
        // check against the file it really meets.
        c.change(changed);
        const DuplicateResult result = DuplicateFinder().run(*tree);
        EXPECT_EQ(result.unreadable, std::vector<std::string>{changed}) << c.name;
        ASSERT_EQ(result.groups.size(), 1u) << c.name;
        EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{keptA, keptB})) << c.name;
    }
}

// The sampler cancels its own run on the first call. That call may still finish, but the other two
// large files must not be sampled, and the small pair, which needs no sample, must not be hashed.
TEST_F(DuplicateFinderTest, CancelDuringSamplingReadsNothingMore) {
    const std::string large = randomBytes(60'000, 10);
    const std::string small = randomBytes(1'000, 11);
    for (const char* name : {"l1", "l2", "l3"}) dir.writeFile(name, large);
    for (const char* name : {"s1", "s2"}) dir.writeFile(name, small);
    const auto tree = handTree(dir.path());

    // The sampler has to exist before the finder it cancels, so it reaches the finder through this
    // pointer, which is set before run starts.
    DuplicateFinder* current = nullptr;
    std::atomic<int> calls = 0;
    DuplicateFinder finder([&](const std::string& path, int64_t size) {
        if (calls++ == 0) current->cancel();
        return DuplicateFinder::sampleHash(path, size);
    });
    current = &finder;
    // With one worker the calls come one after another, which makes a count of exactly one
    // certain; a second worker could already be inside its own call.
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

// A cancel made before run has to stay in force, so run must not clear it on starting. The
// candidates are still counted, because they come from the sizes in the tree and need no reading.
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

// All eight files share a size above the sampling limit, so each is due for a sample, and "l3"
// makes its worker throw. The exception has to leave run on the calling thread, with one worker as
// well as with four.
TEST_F(DuplicateFinderTest, ThrowingSamplerReachesTheCallerAfterEveryWorkerStopped) {
    for (int i = 0; i < 8; ++i) dir.writeFile("l" + std::to_string(i), randomBytes(60'000, 15));
    const auto tree = handTree(dir.path());
    const auto throwBadAlloc = [] { throw std::bad_alloc(); };
    const auto throwRuntime = [] { throw std::runtime_error("sampler failed"); };
    for (const int workers : {1, 4}) {
        for (const std::function<void()>& raise :
             {std::function<void()>(throwBadAlloc), std::function<void()>(throwRuntime)}) {
            // The sampler captures these counters by reference, so a worker still running after
            // run has thrown would use locals that are about to go. Equal counts show that none
            // was inside a call.
            std::atomic<int> started = 0;
            std::atomic<int> ended = 0;
            DuplicateFinder finder([&](const std::string& path, int64_t size) {
                ++started;
                if (path.ends_with("/l3")) {
                    // Counted before raising, because the throw skips the increment further down.
                    ++ended;
                    raise();
                }
                auto sample = DuplicateFinder::sampleHash(path, size);
                ++ended;
                return sample;
            });
            EXPECT_ANY_THROW((void)finder.run(*tree, {.workers = workers})) << workers;
            // Every sampler call had ended when the exception arrived, and nothing was hashed.
            EXPECT_EQ(started.load(), ended.load());
            EXPECT_LE(started.load(), 8);
            const DuplicateProgress progress = finder.progress();
            // The stage stays where the failure happened; done is not reported for a run that
            // ended with an exception.
            EXPECT_EQ(progress.stage, DuplicateProgress::Stage::sampling);
            EXPECT_EQ(progress.bytesHashed, 0);
        }
    }
}

// Polls the progress while four workers change it. Between two readings neither the stage nor the
// byte count may go back, and the files done may never exceed the total. Comparing stages with
// EXPECT_GE relies on their values rising in the order they are run through.
TEST_F(DuplicateFinderTest, ProgressReadFromAnotherThreadMovesForward) {
    const std::string contents = randomBytes(3 << 20, 14);
    for (int i = 0; i < 6; ++i) dir.writeFile("big" + std::to_string(i), contents);
    for (int i = 0; i < 6; ++i) dir.writeFile("small" + std::to_string(i), "small");
    const auto tree = handTree(dir.path());
    DuplicateFinder finder;
    std::jthread poller([&] {
        DuplicateProgress last;
        // Ends only once the done stage is seen, so the loop also checks that a finished run
        // publishes it.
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
    // All twelve files have equal partners and are read to the end: 6 times 3'145'728 plus 6 times
    // 5 bytes, 18'874'398 in all. Samples are not included.
    EXPECT_EQ(result.bytesHashed, 6 * (3 << 20) + 6 * 5);
    EXPECT_EQ(finder.progress().bytesHashed, result.bytesHashed);
}

// Fixes how a sample is made: the three windows go into one SHA-256 stream in file order, and the
// result is the raw digest, not hex text. With the odd size 100'001 the halving rounds down, so
// the windows start at 0, 41'808 and 83'617.
TEST_F(DuplicateFinderTest, SampleDigestsTheThreeWindows) {
    const std::string contents = randomBytes(100'001, 13);
    const std::string path = dir.writeFile("f", contents);
    Sha256Stream digest;
    for (const size_t offset : {size_t{0}, size_t{100'001 / 2 - 8'192}, size_t{100'001 - 16'384}})
        digest.feed(std::as_bytes(std::span(contents).subspan(offset, 16'384)));
    const auto expected = digest.finish();
    EXPECT_EQ(DuplicateFinder::sampleHash(path, 100'001), std::string(expected.begin(), expected.end()));
    // The size passed in is the one the caller expects. A file of another size gives no sample,
    // just like a missing one, so a stale tree entry cannot match by accident.
    EXPECT_EQ(DuplicateFinder::sampleHash(path, 100'000), std::nullopt); // size changed
    EXPECT_EQ(DuplicateFinder::sampleHash(dir / "missing", 100'001), std::nullopt);
}

// Counts the entries of /proc/self/fd, which include the descriptor the iterator itself holds
// open. That adds the same amount to every call, so only differences between two counts mean
// something. Descriptors of other threads are counted too, so compare counts only while none of
// them opens or closes files.
int openDescriptors() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Two names of one file are never duplicates of each other, whatever the tree says about them:
// removing one frees nothing. Here the tree does not know they are linked, because they were
// linked after the scan or the scan missed it.
TEST_F(DuplicateFinderTest, NamesOfOneInodeNeverFormAGroup) {
    // The sizes again cover both paths, with and without sampling. Without a third copy no group
    // may appear; with one, the linked names have to count as a single member.
    struct Case {
        const char* name;
        size_t size;
        bool linkBeforeScan; // else linked after the scan
        bool thirdCopy;
    };
    const Case cases[] = {
        {"after scan, small", 3'000, false, false},  {"after scan, small, copy", 3'000, false, true},
        {"after scan, large", 90'000, false, false}, {"after scan, large, copy", 90'000, false, true},
        {"unmarked, small", 3'000, true, false},     {"unmarked, large, copy", 90'000, true, true},
    };
    for (const Case& c : cases) {
        TempDir local;
        const std::string contents = randomBytes(c.size, 20);
        const std::string first = local.writeFile("a", contents);
        const std::string second = local / "b";
        if (c.linkBeforeScan)
            ASSERT_EQ(::link(first.c_str(), second.c_str()), 0);
        else
            local.writeFile("b", contents);
        if (c.thirdCopy) local.writeFile("c", contents);
        const auto tree = handTree(local.path());
        // Clears the marks of both names, so the tree presents them as two ordinary files. The
        // finder can then learn of the link only from the files themselves.
        for (const char* name : {"a", "b"}) tree->mutableNode(*tree->index(local / name)).flags = NodeFlags{};
        // The tree recorded "b" as a separate file with an inode of its own; replacing it now with
        // a link to "a" makes that record stale.
        if (!c.linkBeforeScan) {
            ASSERT_EQ(::unlink(second.c_str()), 0);
            ASSERT_EQ(::link(first.c_str(), second.c_str()), 0);
        }

        const DuplicateResult result = DuplicateFinder().run(*tree, {.workers = 2});
        EXPECT_TRUE(result.unreadable.empty()) << c.name;
        if (!c.thirdCopy) {
            EXPECT_TRUE(result.groups.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(result.groups.size(), 1u) << c.name;
        EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{first, local / "c"})) << c.name;
        // The second name is not lost: it moves from the group's files to the hard link paths of
        // the first.
        EXPECT_EQ(result.groups[0].files[0].hardLinkPaths, std::vector<std::string>{second}) << c.name;
        // Removing "a" alone frees nothing, because "b" still keeps the inode and its blocks
        // alive.
        EXPECT_EQ(result.groups[0].recoverable({first}).maximum, 0) << c.name;
    }
}

// A file changed after it was sampled and before it was hashed: whatever took its place is
// never grouped with files it does not equal, and no descriptor is left open.
TEST_F(DuplicateFinderTest, FilesChangedBetweenSamplingAndHashing) {
    // The change gets the path to alter and that of an untouched copy, which only the two linking
    // cases use. The flags state the outcome: reported as unreadable, or listed as a further name
    // of the copy.
    struct Case {
        const char* name;
        void (*change)(const std::string& path, const std::string& peer);
        bool unreadable;
        bool linkedToPeer;
    };
    using Change = void (*)(const std::string&, const std::string&);
    const Change grown = [](const std::string& p, const std::string&) {
        std::ofstream(p, std::ios::app) << "x";
    };
    // Still above the sampling limit after the cut, so only the changed size gives it away.
    const Change shrunk = [](const std::string& p, const std::string&) { ::truncate(p.c_str(), 70'000); };
    const Change emptied = [](const std::string& p, const std::string&) { ::truncate(p.c_str(), 0); };
    const Change gone = [](const std::string& p, const std::string&) { ::unlink(p.c_str()); };
    const Change fifo = [](const std::string& p, const std::string&) {
        ::unlink(p.c_str());
        ::mkfifo(p.c_str(), 0600);
    };
    // Followed, the link would lead to contents equal to the group's. The expected result is
    // unreadable, so the finder must not read through a symbolic link that took a file's place.
    const Change symlinked = [](const std::string& p, const std::string& peer) {
        ::unlink(p.c_str());
        (void)::symlink(peer.c_str(), p.c_str());
    };
    // Opening for both reading and writing keeps the existing contents. The 27 bytes written at
    // 30'000 lie between the first window, ending at 16'383, and the middle one, starting at
    // 41'808. Size and sample thus stay as they were, and only the full comparison finds the
    // difference.
    const Change rewritten = [](const std::string& p, const std::string&) {
        std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(30'000);
        file << "changed outside the windows";
    };
    // Here the name leads to the very inode of the first copy, so it is neither unreadable nor a
    // third member but a further name of that file.
    const Change linked = [](const std::string& p, const std::string& peer) {
        ::unlink(p.c_str());
        (void)::link(peer.c_str(), p.c_str());
    };
    const Case cases[] = {
        {"grown", grown, true, false},
        {"shrunk", shrunk, true, false},
        {"emptied", emptied, true, false},
        {"gone", gone, true, false},
        {"FIFO", fifo, true, false},
        {"symbolic link", symlinked, true, false},
        {"rewritten", rewritten, false, false},
        {"hard link to a peer", linked, false, true},
    };
    for (const Case& c : cases) {
        TempDir local;
        const std::string contents = randomBytes(100'000, 21);
        const std::string a = local.writeFile("a", contents);
        const std::string b = local.writeFile("b", contents);
        const std::string changed = local.writeFile("c", contents);
        const auto tree = handTree(local.path());
        const int descriptors = openDescriptors();
        // Samples first and changes afterwards, so all three samples agree and the altered file
        // reaches the hashing stage. Changing it before the sample would only repeat the test of
        // files changed after the scan.
        DuplicateFinder finder([&](const std::string& path, int64_t size) {
            auto sample = DuplicateFinder::sampleHash(path, size);
            if (path == changed) c.change(changed, a);
            return sample;
        });
        const DuplicateResult result = finder.run(*tree, {.workers = 3});
        // Compared with the count taken before the run, this catches a descriptor left open when a
        // file is rejected midway.
        EXPECT_EQ(openDescriptors(), descriptors) << c.name;
        EXPECT_EQ(result.unreadable,
                  c.unreadable ? std::vector<std::string>{changed} : std::vector<std::string>{})
            << c.name;
        ASSERT_EQ(result.groups.size(), 1u) << c.name;
        EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{a, b})) << c.name;
        EXPECT_EQ(result.groups[0].files[0].hardLinkPaths,
                  c.linkedToPeer ? std::vector<std::string>{changed} : std::vector<std::string>{})
            << c.name;
    }
}

// Files at and around the window edges: a group holds byte-identical files only, and the
// sample sees exactly the three windows.
TEST_F(DuplicateFinderTest, WindowEdgesNeverGroupDifferentFiles) {
    // The sizes lie on and next to multiples of the window. At 49'153 the middle window covers
    // 16'384 to 32'767 and the last starts at 32'769, so byte 32'768 is the only one no window
    // sees.
    for (const int64_t size :
         {int64_t{1}, int64_t{16'383}, int64_t{16'384}, int64_t{16'385}, int64_t{49'151}, int64_t{49'152},
          int64_t{49'153}, int64_t{49'154}, int64_t{98'304}, int64_t{98'305}}) {
        const int64_t middle = size / 2 - 8'192;
        std::vector<int64_t> positions{
            0,      size / 2,        size - 1,        16'383,        16'384,       middle - 1,
            middle, middle + 16'383, middle + 16'384, size - 16'385, size - 16'384};
        // Small sizes put some positions outside the file: at size 1 the middle window would start
        // at -8'192, and only position 0 is left, listed three times.
        std::erase_if(positions, [&](int64_t p) { return p < 0 || p >= size; });
        const std::string contents = randomBytes(static_cast<size_t>(size), 22);
        for (const int64_t position : positions) {
            TempDir local;
            std::string flipped = contents;
            // Flipping a bit always yields a different byte, whatever the random contents hold
            // there.
            flipped[static_cast<size_t>(position)] ^= 0x20;
            const std::string same1 = local.writeFile("same1", contents);
            const std::string same2 = local.writeFile("same2", contents);
            const std::string other = local.writeFile("other", flipped);
            const DuplicateResult result = DuplicateFinder().run(*handTree(local.path()), {.workers = 2});
            ASSERT_EQ(result.groups.size(), 1u) << size << " @" << position;
            EXPECT_EQ(pathsOf(result.groups[0]), (std::vector<std::string>{same1, same2}));
            // Up to this size the finder takes no samples, so the check of the windows below
            // applies to larger files only.
            if (size <= DuplicateFinder::unsampledSize) continue;
            const bool inWindow = position < 16'384 || (position >= middle && position < middle + 16'384) ||
                                  position >= size - 16'384;
            // Checks both directions: a change inside a window must alter the sample, and a change
            // outside must not.
            EXPECT_EQ(DuplicateFinder::sampleHash(same1, size) != DuplicateFinder::sampleHash(other, size),
                      inWindow)
                << size << " @" << position;
        }
    }
}

// Cancelling at any point ends the search without groups, deadlock or stray unreadable
// entries, whatever the number of workers.
TEST_F(DuplicateFinderTest, CancelAtEveryPoint) {
    // The large files are sampled and the small ones are not, so a full run makes exactly four
    // sampler calls and yields two groups. Sixteen workers are more than the eight files, which
    // leaves some without work when the cancel arrives.
    const std::string large = randomBytes(4 << 20, 23);
    for (int i = 0; i < 4; ++i) dir.writeFile("large" + std::to_string(i), large);
    for (int i = 0; i < 4; ++i) dir.writeFile("small" + std::to_string(i), "small");
    const auto tree = handTree(dir.path());
    const int descriptors = openDescriptors();
    enum class When { firstSample, lastSample, hashing };
    for (const When when : {When::firstSample, When::lastSample, When::hashing}) {
        for (const int workers : {1, 2, 16}) {
            std::atomic<int> samples = 0;
            DuplicateFinder* current = nullptr;
            DuplicateFinder finder([&](const std::string& path, int64_t size) {
                const int n = ++samples;
                // The fourth call is the last one, so this cancel comes as sampling ends and has
                // to keep the hashing stage from starting.
                if ((when == When::firstSample && n == 1) || (when == When::lastSample && n == 4))
                    current->cancel();
                return DuplicateFinder::sampleHash(path, size);
            });
            current = &finder;
            std::jthread canceller([&] {
                if (when != When::hashing) return;
                // Waits for the first hashed bytes, so the cancel falls into the hashing stage.
                // The second condition ends the wait if the run is finished first.
                while (finder.progress().bytesHashed == 0 &&
                       finder.progress().stage != DuplicateProgress::Stage::done) {
                }
                finder.cancel();
            });
            const DuplicateResult result = finder.run(*tree, {.workers = workers});
            canceller.join();
            // The cancel comes from another thread and may be too late; then the run has to be
            // complete, not partly cancelled.
            if (when == When::hashing && !result.cancelled) {
                // The hashing ended before the cancel reached it: a whole result.
                EXPECT_EQ(result.groups.size(), 2u);
                continue;
            }
            EXPECT_TRUE(result.cancelled);
            EXPECT_TRUE(result.groups.empty());
            EXPECT_TRUE(result.unreadable.empty());
            EXPECT_EQ(result.candidates, 8);
            // How far the hashing got before the other thread's cancel depends on scheduling;
            // that reading stops at the next step is checked in the matcher's own tests.
            if (when != When::hashing) {
                EXPECT_EQ(result.bytesHashed, 0);
            }
            EXPECT_EQ(finder.progress().stage, DuplicateProgress::Stage::done);
            // Checked after the canceller was joined and run has returned, so no other thread of
            // this test can shift the count.
            EXPECT_EQ(openDescriptors(), descriptors);
        }
    }
}

// The same groups with one worker, a few, or more workers than files.
TEST_F(DuplicateFinderTest, WorkerCountDoesNotChangeTheResult) {
    // Remainders choose the seeds: the five big files split into three and two, the seven small
    // ones into three, two and two. That makes five groups and twelve candidates; "alone" has a
    // size of its own and is not one.
    for (int i = 0; i < 5; ++i) dir.writeFile("big/" + std::to_string(i), randomBytes(60'000, 24 + i % 2));
    for (int i = 0; i < 7; ++i) dir.writeFile("small/" + std::to_string(i), randomBytes(900, 26 + i % 3));
    dir.writeFile("alone", randomBytes(61'000, 30));
    const auto tree = handTree(dir.path());
    const DuplicateResult reference = DuplicateFinder().run(*tree, {.workers = 1});
    ASSERT_EQ(reference.groups.size(), 5u);
    EXPECT_EQ(reference.candidates, 12);
    // Zero is accepted as a worker count and must still do the whole search.
    for (const int workers : {0, 2, 5, 64}) {
        const DuplicateResult result = DuplicateFinder().run(*tree, {.workers = workers});
        // Compares whole groups in their order, so results that depend on which worker finishes
        // first would fail here.
        EXPECT_EQ(result.groups, reference.groups) << workers;
        EXPECT_EQ(result.bytesHashed, reference.bytesHashed) << workers;
    }
}

// More files of one size than are read side by side at once: identical files in different
// units still form one group, and none is taken for unique.
TEST_F(DuplicateFinderTest, ManyFilesOfOneSizeGroupAcrossUnits) {
    // The forty files share one size and three contents, which gives groups of 14, 13 and 13 whose
    // members are interleaved by name.
    const std::string contents[] = {randomBytes(70'000, 40), randomBytes(70'000, 41),
                                    randomBytes(70'000, 42)};
    std::vector<std::vector<std::string>> expected(3);
    for (int i = 0; i < 40; ++i) {
        char name[16];
        // Two digits with a leading zero make name order equal number order, so each expected list
        // is already sorted as the finder sorts paths.
        std::snprintf(name, sizeof name, "f%02d", i);
        expected[static_cast<size_t>(i % 3)].push_back(dir.writeFile(name, contents[i % 3]));
    }
    std::string odd = contents[0];
    // Changes the last byte, which lies in the last window, from 53'616 to 69'999.
    odd[69'999] ^= 1;
    dir.writeFile("odd", odd);
    for (const int workers : {1, 4}) {
        const DuplicateResult result = DuplicateFinder().run(*handTree(dir.path()), {.workers = workers});
        EXPECT_TRUE(result.unreadable.empty());
        std::vector<std::vector<std::string>> found;
        for (const DuplicateGroup& group : result.groups) found.push_back(pathsOf(group));
        // The order among the three groups is not what is tested. Sorting by first path gives f00,
        // f01, f02, the order in which the expected lists were built.
        std::ranges::sort(found);
        EXPECT_EQ(found, expected) << workers;
        EXPECT_EQ(result.bytesHashed, 40 * 70'000) << workers; // "odd" parts from the rest in its sample
    }
}

// A folder index that is not a node of the tree (a stale one, kept from a larger tree)
// searches nothing rather than reading outside the tree.
TEST_F(DuplicateFinderTest, FolderOutsideTheTreeSearchesNothing) {
    // Two equal files, so a finder that ignored the bad index and searched the whole tree would
    // return a group.
    for (const char* name : {"a", "b"}) dir.writeFile(name, "same");
    const auto tree = handTree(dir.path());
    // Valid indices run from 0 to count - 1, so this tries the values just outside at both ends
    // and one far beyond.
    for (const int32_t under : {int32_t{-1}, tree->count(), tree->count() + 100'000}) {
        const DuplicateResult result = DuplicateFinder().run(*tree, {.under = under});
        EXPECT_TRUE(result.groups.empty()) << under;
        EXPECT_EQ(result.candidates, 0) << under;
    }
}

// Someone else's files: the access time cannot be spared on them, yet they are read all the
// same; a file the user may not read is unreadable, not a copy.
TEST_F(DuplicateFinderTest, FilesOfAnotherOwner) {
    const std::string contents = randomBytes(80'000, 31);
    const std::string a = dir.writeFile("a", contents);
    const std::string b = dir.writeFile("b", contents);
    const std::string small1 = dir.writeFile("small1", "small"), small2 = dir.writeFile("small2", "small");
    // Has the size of the small pair, so it becomes a candidate and the finder really tries to
    // open it.
    const std::string closed = dir.writeFile("closed", "small");
    for (const std::string& path : {a, b, small1, small2}) ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(closed.c_str(), 0600), 0);
    test::allowSearchUpTo(dir.path());
    // Recorded before the privileges are dropped, so the tree lists the closed file as well.
    const auto tree = handTree(dir.path());
    // The callback names the first check that failed in its return value, and an empty string
    // means that all of them held.
    const std::string failure = test::runUnprivileged([&]() -> std::string {
        // Root can read a file of mode 0600 whoever owns it, so the closed file would not be
        // unreadable; with the privileges still in place there is nothing to check.
        if (::getuid() == 0) return "";
        const DuplicateResult result = DuplicateFinder().run(*tree, {.workers = 2});
        if (result.groups.size() != 2) return "groups: " + std::to_string(result.groups.size());
        if (pathsOf(result.groups[0]) != std::vector<std::string>{a, b}) return "large group";
        if (pathsOf(result.groups[1]) != std::vector<std::string>{small1, small2}) return "small group";
        if (result.unreadable != std::vector<std::string>{closed}) return "unreadable";
        return "";
    });
    EXPECT_EQ(failure, "");
}

// Each stage has to survive the way to text and back. Parsing is exact: a capital letter is enough
// to make it return no value.
TEST(DuplicateProgressStage, RawValues) {
    using enum DuplicateProgress::Stage;
    for (const auto stage : {grouping, sampling, hashing, done})
        EXPECT_EQ(stageFromRawValue(rawValue(stage)), stage);
    EXPECT_EQ(rawValue(hashing), "hashing");
    EXPECT_EQ(stageFromRawValue("Hashing"), std::nullopt);
}

} // namespace
} // namespace pelx
