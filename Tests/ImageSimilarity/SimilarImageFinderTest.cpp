/*
 * Runs the finder over trees that exist in memory alone, with fingerprints taken from a table, so
 * that choosing candidates, pairing, grouping, ordering, cancelling and progress are checked
 * without a picture on disk. A test builds a tree, fills a `FakePrints` by full path, makes a
 * finder from its `fingerprinter()` and checks what `run` returns. The finder reaches the fake
 * through a pointer, so the fake has to outlive the run, while entries and hooks set after the
 * finder was made still count. Each run gets a finder of its own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ImageSimilarity/SimilarImageFinder.h"
#include "Support/TreeShape.h"

namespace pelx {
namespace {

using test::TreeShape;
using Mode = SimilarImageOptions::Mode;
using Print = SimilarImageFinder::Print;

constexpr const char* root = "/pictures";

/// A picture file of `size` bytes, modified at a fixed time.
TreeShape file(std::string name, int64_t size, NodeFlags flags = {}) {
    TreeShape shape = TreeShape::file(std::move(name), size, flags);
    // The ordering test expects this same number of seconds in `SimilarImage::modified`, so the
    // two change together.
    shape.modified = 1'700'000'000;
    return shape;
}

TreeShape folder(std::string name, std::vector<TreeShape> children, NodeFlags flags = {}) {
    return TreeShape::folder(std::move(name), std::move(children), flags);
}

// The unnamed outer folder stands for the root itself, which puts `children` directly under
// `rootPath`: a top-level "a.png" then has the path that `at("a.png")` gives, and the tables are
// keyed by that path.
std::unique_ptr<ScanTree> buildTree(const std::string& rootPath, std::vector<TreeShape> children) {
    return test::buildTree(TreeShape::folder("", std::move(children)), rootPath);
}

/// Fingerprints from a table instead of files; counts the calls, that is the pictures read.
struct FakePrints {
    std::map<std::string, Print> prints; ///< by path; a missing path is unreadable
    // Atomic so that the count stays right when the finder reads pictures on several threads at
    // once.
    std::atomic<int> calls{0};
    // Runs on the thread that asked for the fingerprint, before the lookup; a hook that touches
    // shared data does its own locking, as the progress test does.
    std::function<void()> onCall;

    // The returned function holds `this`, so the object must neither move nor die while a finder
    // may call it. `prints` is read without a lock and has to stay unchanged during a run.
    SimilarImageFinder::Fingerprinter fingerprinter() {
        return [this](const std::string& path) -> std::optional<Print> {
            // Counted before the lookup, so a picture that turns out unreadable counts as read
            // too.
            ++calls;
            if (onCall) onCall();
            // `find`, not `operator[]`, which would insert a default print for a missing path: the
            // unreadable picture would become readable, and the map would change under other
            // threads.
            const auto found = prints.find(path);
            if (found == prints.end()) return std::nullopt;
            return found->second;
        };
    }
};

// With the default vector all pictures have the same feature print, so a test has to pass
// different vectors if the prints are to tell pictures apart. The equal default dimensions leave
// the path to decide the order within a group. `Print` itself has the vector last, after width and
// height.
Print print(uint64_t hash, std::vector<float> vector = {1, 0}, int64_t width = 100, int64_t height = 100) {
    return Print{hash, width, height, std::move(vector)};
}

std::string at(const std::string& name) { return std::string(root) + "/" + name; }

// Runs the groups together in their order; a test to which the boundaries matter checks
// `groups.size()` as well.
std::vector<std::string> pathsOf(const SimilarResult& result) {
    std::vector<std::string> paths;
    for (const auto& group : result.groups)
        for (const auto& image : group.images) paths.push_back(image.path);
    return paths;
}

// Each file left out fails on one point. The minimum of 8192 bytes is inclusive, so 8191 is one
// too few; the extension matches in upper case too; and a package hides its contents at any depth,
// as in.gif two folders down shows.
TEST(SimilarImageFinder, ChoosesCandidatesBySizeExtensionFlagsAndPlace) {
    const auto tree = buildTree(
        root,
        {file("exact.png", 8192), file("small.png", 8191), file("IMG_1.JPG", 9000), file("photo.jpe", 9000),
         file("scan.svg", 9000), file("noextension", 9000),
         file("second.jpg", 9000, NodeFlags::hardLinkDuplicate), file("cloud.jpg", 9000, NodeFlags::dataless),
         folder("Viewer.app", {file("icon.png", 9000)}, NodeFlags{NodeFlags::directory, NodeFlags::package}),
         folder("sub",
                {file("deep.webp", 9000), folder("Inner.bundle", {folder("x", {file("in.gif", 9000)})},
                                                 NodeFlags{NodeFlags::directory, NodeFlags::package})})});
    FakePrints fake;
    SimilarImageFinder finder(fake.fingerprinter());
    const SimilarResult result = finder.run(*tree, SimilarImageOptions{});
    EXPECT_EQ(result.imagesExamined, 3); // exact.png, IMG_1.JPG, sub/deep.webp; cloud.jpg is never opened
    // The table is empty, so every picture that is opened counts as unreadable. Three examined,
    // three unreadable and three calls together show that no rejected file was opened.
    EXPECT_EQ(result.unreadable, 3);
    EXPECT_EQ(fake.calls.load(), 3);
}

TEST(SimilarImageFinder, UnderLimitsTheSearchToASubtreeAndPackagesStayOut) {
    const auto tree = buildTree(
        root,
        {file("top.png", 9000), folder("sub", {file("a.png", 9000), file("b.png", 9000)}),
         folder("Pkg.app", {file("c.png", 9000)}, NodeFlags{NodeFlags::directory, NodeFlags::package})});
    FakePrints fake;
    // top.png has the same hash as the two in "sub", so it would join their group if the search
    // left the subtree.
    fake.prints = {{at("top.png"), print(0x1)}, {at("sub/a.png"), print(0x1)}, {at("sub/b.png"), print(0x1)}};
    const int32_t sub = *tree->index(at("sub"));
    const int32_t package = *tree->index(at("Pkg.app"));
    SimilarImageOptions options;
    options.under = sub;
    SimilarImageFinder finder(fake.fingerprinter());
    const SimilarResult result = finder.run(*tree, options);
    EXPECT_EQ(result.imagesExamined, 2);
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(result.groups[0].id, at("sub/a.png"));

    // Starting at the package itself does not open it up: its contents stay out just as when the
    // search comes from above.
    options.under = package;
    SimilarImageFinder inside(fake.fingerprinter());
    EXPECT_EQ(inside.run(*tree, options).imagesExamined, 0);
}

// The desktop's thumbnails are small copies of the pictures themselves: grouped with them, every
// photo would have a "similar image" to remove.
TEST(SimilarImageFinder, ThumbnailCachesAreNeverASourceOfPictures) {
    const auto tree = buildTree(
        root, {file("photo.png", 9000), file("retake.png", 9000),
               folder(".cache", {folder("thumbnails", {folder("large", {file("0f3a.png", 9000)}),
                                                       folder("normal", {file("0f3a.png", 9000)})})}),
               folder(".thumbnails", {folder("normal", {file("77b1.png", 9000)})})});
    FakePrints fake;
    // One hash for all five, so a thumbnail that slipped through would show up in the group as
    // well as in the count.
    for (const char* name : {"photo.png", "retake.png", ".cache/thumbnails/large/0f3a.png",
                             ".cache/thumbnails/normal/0f3a.png", ".thumbnails/normal/77b1.png"})
        fake.prints[at(name)] = print(0x1);
    SimilarImageOptions options;
    // The last folder has no node in the tree; such an entry must be passed over without
    // disturbing the others.
    options.places.excludedFolders = {at(".cache/thumbnails"), at(".thumbnails"),
                                      "/elsewhere/not/in/the/tree"};
    SimilarImageFinder finder(fake.fingerprinter());
    const SimilarResult result = finder.run(*tree, options);
    EXPECT_EQ(result.imagesExamined, 2);
    EXPECT_EQ(pathsOf(result), (std::vector<std::string>{at("photo.png"), at("retake.png")}));
    // The counter-check: without the exclusions all five are candidates, so it is the list that
    // keeps the thumbnails out and not the dot in the folder names.
    SimilarImageFinder unfiltered(fake.fingerprinter());
    EXPECT_EQ(unfiltered.run(*tree, SimilarImageOptions{}).imagesExamined, 5);
}

// A picture kept in a Trash is lost when the Trash is emptied, and an application's icons are
// its own: neither is ever offered as the similar image to remove.
TEST(SimilarImageFinder, TrashesAndApplicationInsidesAreNeverASourceOfPictures) {
    const auto tree = buildTree(
        root,
        {file("photo.png", 9000), file("retake.png", 9000),
         folder(".local",
                {folder("share", {folder("Trash", {folder("files", {file("photo.png", 9000)})}),
                                  folder("flatpak", {folder("exports", {file("icon.png", 9000)})})})}),
         folder("usb", {folder(".Trash-1000", {folder("files", {file("shot.png", 9000)})}),
                        folder(".Trash", {folder("1000", {folder("files", {file("shot.png", 9000)})})})})});
    FakePrints fake;
    for (const char* name : {"photo.png", "retake.png", ".local/share/Trash/files/photo.png",
                             ".local/share/flatpak/exports/icon.png", "usb/.Trash-1000/files/shot.png",
                             "usb/.Trash/1000/files/shot.png"})
        fake.prints[at(name)] = print(0x1);
    SimilarImageOptions options;
    // Only the Trash under .local is listed. The two under "usb", .Trash-1000 and .Trash/1000, are
    // in neither list, and the finder has to leave them out by itself.
    options.places = {{at(".local/share/flatpak/exports")}, {at(".local/share/Trash")}};
    SimilarImageFinder finder(fake.fingerprinter());
    const SimilarResult result = finder.run(*tree, options);
    EXPECT_EQ(result.imagesExamined, 2);
    EXPECT_EQ(pathsOf(result), (std::vector<std::string>{at("photo.png"), at("retake.png")}));
}

// The limit is inclusive: 3000 candidates still run as thorough, 3001 run as fast. `result.mode`
// tells the mode that was used, which may differ from the one asked for.
TEST(SimilarImageFinder, ThoroughFallsBackToFastAboveTheLimit) {
    for (const int count : {3000, 3001}) {
        std::vector<TreeShape> files;
        for (int i = 0; i < count; ++i) files.push_back(file("p" + std::to_string(i) + ".png", 9000));
        const auto tree = buildTree(root, files);
        FakePrints fake; // every file unreadable: the mode is decided before any is read
        SimilarImageOptions options;
        options.mode = Mode::thorough;
        SimilarImageFinder finder(fake.fingerprinter());
        const SimilarResult result = finder.run(*tree, options);
        EXPECT_EQ(result.mode, count == 3000 ? Mode::thorough : Mode::fast) << count;
        EXPECT_EQ(result.imagesExamined, count);
        EXPECT_EQ(result.unreadable, count);
        EXPECT_TRUE(result.groups.empty());
        // With no fingerprint to compare, the run still ends in the "compare" stage, at 0 of 0.
        EXPECT_EQ(finder.progress(), (SimilarProgress{0, 0, "compare"}));
    }
}

/// a–b and b–c are within 4 bits (hash alone), a–c 8 bits (feature prints); d and e are far
/// from everything.
struct HashCloseImages {
    std::unique_ptr<ScanTree> tree =
        buildTree(root, {file("a.png", 9000), file("b.png", 9000), file("c.png", 9000), file("d.png", 9000),
                         file("e.png", 9000)});
    FakePrints fake;

    HashCloseImages() {
        // d and e are the closest pair outside a, b and c, and even they differ in 28 bits: 20
        // above bit 20, where d is all ones, and 8 below it. That is well past the hash limit of
        // 12, so fast mode leaves both out.
        fake.prints = {{at("a.png"), print(0x0F)},
                       {at("b.png"), print(0xFF)},
                       {at("c.png"), print(0x0FFF)},
                       {at("d.png"), print(~uint64_t{0} << 20)},
                       {at("e.png"), print(0xF0F0F0F0F0F0F0F0ULL)}};
    }
};

TEST(SimilarImageFinder, EachPictureIsReadOnceInEitherMode) {
    for (const Mode mode : allSimilarImageModes) {
        // Built anew for each mode, so that `calls` starts from zero.
        HashCloseImages images;
        SimilarImageOptions options;
        options.mode = mode;
        SimilarImageFinder finder(images.fake.fingerprinter());
        const SimilarResult result = finder.run(*images.tree, options);
        EXPECT_EQ(result.mode, mode);
        // Every feature print is alike: thorough mode also pairs d and e, which are far by hash.
        const std::vector<std::string> abc{at("a.png"), at("b.png"), at("c.png")};
        std::vector<std::string> all = abc;
        all.insert(all.end(), {at("d.png"), at("e.png")});
        EXPECT_EQ(pathsOf(result), mode == Mode::fast ? abc : all);
        // Five calls for five pictures, however many pairs are compared: the hash and the feature
        // print come from the same read.
        EXPECT_EQ(images.fake.calls.load(), 5) << rawValue(mode);
    }
}

// The vectors are empty, so nothing but the hash can pair the two. The value must not be 0, since
// two zero hashes are left to the feature prints, as the test of flat pictures shows.
TEST(SimilarImageFinder, EqualHashesGroupWithoutAnyFeaturePrint) {
    const auto tree = buildTree(root, {file("a.png", 9000), file("a.jpg", 9000)});
    FakePrints fake;
    fake.prints = {{at("a.png"), print(0xABCDEF, {})}, {at("a.jpg"), print(0xABCDEF, {})}};
    SimilarImageFinder finder(fake.fingerprinter());
    const SimilarResult result = finder.run(*tree, SimilarImageOptions{});
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(result.groups[0].confidence, 1.0);
}

// P is the anchor. R is as close to Q as Q is to P, yet in the first case it stays out, because
// its own pair with P fails: 8 bits need feature prints, and {1, 0} and {0, 1} are too far apart.
// Closeness does not pass along a chain.
TEST(SimilarImageFinder, AnImageJoinsOnlyThroughItsPairWithTheAnchor) {
    // P–Q and Q–R are 4 bits apart (accepted on the hash), P–R 8 bits (feature prints decide).
    struct Case {
        std::vector<float> vectorOfR;
        std::vector<std::string> grouped;
    };
    for (const Case& c :
         {Case{{0, 1}, {at("p.png"), at("q.png")}}, Case{{1, 0}, {at("p.png"), at("q.png"), at("r.png")}}}) {
        const auto tree = buildTree(root, {file("p.png", 9000), file("q.png", 9000), file("r.png", 9000)});
        FakePrints fake;
        fake.prints = {{at("p.png"), print(0xFF00, {1, 0})},
                       {at("q.png"), print(0xFF0F, {1, 0})},
                       {at("r.png"), print(0xFFF0F, c.vectorOfR)}};
        SimilarImageFinder finder(fake.fingerprinter());
        const SimilarResult result = finder.run(*tree, SimilarImageOptions{});
        EXPECT_EQ(pathsOf(result), c.grouped);
        ASSERT_EQ(result.groups.size(), 1u);
        // The weakest pair with the anchor sets the confidence. In the second case p–q scores 1 -
        // 4/32 = 0.875 and p–r scores 1.0 through its equal feature prints, and the group gets
        // 0.875.
        EXPECT_FLOAT_EQ(static_cast<float>(result.groups[0].confidence), 0.875f);
    }
}

// All three hashes are 0, which would mean a perfect match if hashes were trusted here. The
// feature prints decide instead: the two whites are alike and score 1.0, while black is far from
// both.
TEST(SimilarImageFinder, FlatPicturesOfDifferentColoursAreNotSimilar) {
    const auto tree =
        buildTree(root, {file("black.png", 9000), file("white.png", 9000), file("white2.png", 9000)});
    FakePrints fake;
    fake.prints = {{at("black.png"), print(0, {1, 0})},
                   {at("white.png"), print(0, {0, 1})},
                   {at("white2.png"), print(0, {0, 1})}};
    SimilarImageFinder finder(fake.fingerprinter());
    const SimilarResult result = finder.run(*tree, SimilarImageOptions{});
    EXPECT_EQ(pathsOf(result), (std::vector<std::string>{at("white.png"), at("white2.png")}));
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(result.groups[0].confidence, 1.0);
}

TEST(SimilarImageFinder, OrdersImagesByAreaThenPathAndGroupsByAllocatedBytes) {
    auto big = file("z-big.jpg", 1'000'000);
    // Only the allocated size stays large. By allocated bytes the y/z-big pair comes first,
    // 1,009,000 against 27,000; by logical bytes it would come second, 18,000 against 27,000.
    big.logical = 9000;
    const auto tree = buildTree(
        root, {file("b.png", 9000), file("a.png", 9000), file("small.png", 9000), big, file("y.jpg", 9000)});
    FakePrints fake;
    // a.png and b.png both have 12,000,000 pixels, so the path decides between them. y.jpg has 200
    // pixels to z-big.jpg's 100 and leads its group although it takes far less space on disk.
    fake.prints = {{at("b.png"), print(0x1, {1, 0}, 4000, 3000)},
                   {at("a.png"), print(0x1, {1, 0}, 3000, 4000)},
                   {at("small.png"), print(0x1, {1, 0}, 1000, 1000)},
                   {at("z-big.jpg"), print(0xFFFF0000, {1, 0}, 10, 10)},
                   {at("y.jpg"), print(0xFFFF0000, {1, 0}, 20, 10)}};
    SimilarImageFinder finder(fake.fingerprinter());
    const SimilarResult result = finder.run(*tree, SimilarImageOptions{});
    ASSERT_EQ(result.groups.size(), 2u);
    // A group's id is the path of its first image, so it depends on the order within the group.
    EXPECT_EQ(result.groups[0].id, at("y.jpg"));
    EXPECT_EQ(result.groups[0].images[0].path, at("y.jpg"));
    EXPECT_EQ(result.groups[0].images[1].allocatedSize, 1'000'000);
    EXPECT_EQ(result.groups[1].id, at("a.png"));
    EXPECT_EQ(pathsOf(result), (std::vector<std::string>{at("y.jpg"), at("z-big.jpg"), at("a.png"),
                                                         at("b.png"), at("small.png")}));
    const SimilarImage& first = result.groups[1].images[0];
    EXPECT_EQ(first.pixelWidth, 3000);
    EXPECT_EQ(first.pixelHeight, 4000);
    EXPECT_EQ(first.logicalSize, 9000);
    EXPECT_EQ(first.modified, Date(std::chrono::seconds(1'700'000'000)));
    // The node is an index into the tree that was searched and means nothing in another one.
    EXPECT_EQ(first.node, *tree->index(at("a.png")));
}

// Unreadable pictures still count as examined. With fewer than two fingerprints there is no pair
// to judge, and ending that way is not a cancellation.
TEST(SimilarImageFinder, EdgeCountsWithNothingToCompare) {
    struct Case {
        const char* name;
        std::vector<std::string> readable;
        int64_t unreadable;
    };
    for (const Case& c : {Case{"all unreadable", {}, 3}, Case{"one readable", {"a.png"}, 2}}) {
        const auto tree = buildTree(root, {file("a.png", 9000), file("b.png", 9000), file("c.png", 9000)});
        FakePrints fake;
        for (const auto& name : c.readable) fake.prints[at(name)] = print(0);
        SimilarImageFinder finder(fake.fingerprinter());
        const SimilarResult result = finder.run(*tree, SimilarImageOptions{});
        EXPECT_TRUE(result.groups.empty()) << c.name;
        EXPECT_EQ(result.imagesExamined, 3) << c.name;
        EXPECT_EQ(result.unreadable, c.unreadable) << c.name;
        EXPECT_FALSE(result.cancelled) << c.name;
    }
}

// A cancel that comes before `run` is kept, not reset by it, and a second one changes nothing.
// Candidates are still counted, hence 2 examined, but pictures that were not opened do not count
// as unreadable.
TEST(SimilarImageFinder, CancelBeforeRunReadsNothing) {
    const auto tree = buildTree(root, {file("a.png", 9000), file("b.png", 9000)});
    FakePrints fake;
    fake.prints = {{at("a.png"), print(1)}, {at("b.png"), print(1)}};
    SimilarImageFinder finder(fake.fingerprinter());
    finder.cancel();
    finder.cancel();
    const SimilarResult result = finder.run(*tree, SimilarImageOptions{});
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.groups.empty());
    EXPECT_EQ(result.imagesExamined, 2);
    EXPECT_EQ(result.unreadable, 0);
    EXPECT_EQ(fake.calls.load(), 0);
}

TEST(SimilarImageFinder, ProgressDuringFingerprintsOnlyGrows) {
    std::vector<TreeShape> files;
    for (int i = 0; i < 64; ++i) files.push_back(file("p" + std::to_string(i) + ".png", 9000));
    const auto tree = buildTree(root, files);
    FakePrints fake;
    SimilarImageFinder finder(fake.fingerprinter());
    std::mutex seenLock;
    std::vector<SimilarProgress> seen;
    // Set after the finder is made because the hook asks that finder for its progress; the
    // fingerprinter looks `onCall` up at each call, so it still takes effect.
    fake.onCall = [&] {
        const SimilarProgress p = finder.progress();
        // The progress is taken before the lock, so two threads may store their samples in the
        // opposite order. For that reason `seen` is checked for stage and total only, and growth
        // is checked on `polled`.
        const std::lock_guard<std::mutex> guard(seenLock);
        seen.push_back(p);
    };
    std::atomic<bool> running{true};
    std::vector<int64_t> polled;
    // A single thread takes these samples, so they lie in the order of time. `polled` needs no
    // lock, because the test reads it only after `join`.
    std::thread poller([&] {
        while (running) {
            const SimilarProgress p = finder.progress();
            // Samples from other stages are dropped, since their counts are not part of the same
            // series.
            if (p.stage == "fingerprint" && p.total == 64) polled.push_back(p.done);
        }
    });
    const SimilarResult result = finder.run(*tree, SimilarImageOptions{});
    running = false;
    poller.join();
    EXPECT_EQ(result.unreadable, 64);
    for (const SimilarProgress& p : seen) {
        EXPECT_EQ(p.stage, "fingerprint");
        EXPECT_EQ(p.total, 64);
    }
    // Equal neighbours pass, as the poller may read the same count many times.
    EXPECT_TRUE(std::is_sorted(polled.begin(), polled.end()));
}

} // namespace
} // namespace pelx
