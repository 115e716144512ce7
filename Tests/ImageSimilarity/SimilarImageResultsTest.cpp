// Holds the search's results on real pictures: the groups, their confidences and their order in
// both modes, on copies of the calibration photographs. Work that makes the search cheaper must
// leave every line of these tables as it is; a deliberate change of the judgement updates them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ImageSimilarity/CalibrationCopies.h"
#include "ImageSimilarity/SimilarImageFinder.h"
#include "Platform/Images/ImageDecoder.h"
#include "Support/TempDir.h"
#include "Support/TreeShape.h"

namespace pelx {
namespace {

using Mode = SimilarImageOptions::Mode;

/// The copies made of every photograph, as the similar-image benchmark makes them: each kind of
/// pair the judgement knows occurs (equal hashes, hash-close pairs that need feature prints,
/// crops only thorough mode finds).
struct Copy {
    // Follows the photograph's name and "__" in the file name. Its extension has to be one the
    // search accepts, or the copy is no candidate.
    const char* suffix;
    // Added to the path given to `writeCopy` but not part of the name on disk, which is why `stat`
    // and the tree use the name without it.
    const char* saveOptions;
    test::ImageChange change;
};
// Every photograph gets all eight, so a row added, removed or changed here alters both tables
// below.
const std::vector<Copy> copies = {
    {"orig.png", "", test::unchanged},
    {"q20.jpg", "[Q=20]", test::unchanged},
    {"half.jpg", "[Q=80]", test::resizedBy(0.5)},
    {"third.png", "", test::resizedBy(0.35)},
    {"x75.webp", "[Q=75]", test::resizedBy(0.75)},
    {"crop5.png", "", test::croppedBy(5)},
    {"crop10.jpg", "[Q=85]", test::croppedBy(10)},
    {"turned.jpg", "[Q=90]", test::turnedWithOrientation},
};

/// One line per group, in order: the confidence, then the file names in the group's order.
std::vector<std::string> describe(const SimilarResult& result, const std::string& folder) {
    std::vector<std::string> lines;
    for (const SimilarGroup& group : result.groups) {
        char confidence[32];
        // Nine significant digits are enough to tell any two floats apart, so even the smallest
        // change of a score shows. Trailing zeros are dropped: a perfect score is written as "1".
        std::snprintf(confidence, sizeof confidence, "%.9g", group.confidence);
        std::string line = confidence;
        // Cuts off the folder and the slash after it, so `folder` must come without a trailing
        // slash and the images must lie directly in it.
        for (const SimilarImage& image : group.images) line += " " + image.path.substr(folder.size() + 1);
        lines.push_back(line);
    }
    return lines;
}

// Writes the lines as string literals, ready to replace a table's contents after a deliberate
// change. Nothing is escaped, which suits these names as they hold neither quotes nor backslashes.
std::string quoted(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "        \"" + line + "\",\n";
    return text;
}

// Literals without a comma between them join into one line, so a misplaced comma splits or merges
// groups. Groups stand by allocated bytes, largest first. A confidence such as 0.90625 is a hash
// score, 1 - 3/32, while one such as 0.819454074 comes from feature prints. A copy that matches
// nothing, or is too small to be a candidate, has no line: moon__crop10.jpg is missing here but
// paired in the thorough table.
const std::vector<std::string> fastGroups = {
    "0.90625 retina__orig.png retina__q20.jpg retina__turned.jpg retina__crop5.png retina__x75.webp "
    "retina__half.jpg retina__third.png",
    "0.75 motorcycle_left__orig.png motorcycle_left__q20.jpg motorcycle_left__turned.jpg "
    "motorcycle_left__crop5.png motorcycle_left__x75.webp motorcycle_left__half.jpg "
    "motorcycle_left__third.png",
    "0.96875 hubble_deep_field__orig.png hubble_deep_field__q20.jpg hubble_deep_field__x75.webp "
    "hubble_deep_field__third.png",
    "0.819454074 ihc__orig.png ihc__q20.jpg ihc__turned.jpg ihc__crop5.png ihc__x75.webp ihc__half.jpg "
    "ihc__third.png",
    "0.83203578 astronaut__orig.png astronaut__q20.jpg astronaut__turned.jpg astronaut__crop5.png "
    "astronaut__x75.webp astronaut__half.jpg astronaut__third.png",
    "1 coffee__orig.png coffee__q20.jpg coffee__turned.jpg coffee__x75.webp coffee__half.jpg "
    "coffee__third.png",
    "0.71875 chelsea__orig.png chelsea__q20.jpg chelsea__turned.jpg chelsea__crop5.png chelsea__x75.webp "
    "chelsea__half.jpg chelsea__third.png",
    "0.771601796 coffee__crop5.png coffee__crop10.jpg",
    "0.992942154 hubble_deep_field__turned.jpg hubble_deep_field__half.jpg",
    "1 rocket__orig.png rocket__q20.jpg rocket__turned.jpg",
    "0.96875 grass__orig.png grass__turned.jpg grass__x75.webp grass__third.png",
    "1 gravel__orig.png gravel__turned.jpg gravel__half.jpg gravel__third.png",
    "0.8125 rocket__crop5.png rocket__crop10.jpg rocket__x75.webp rocket__half.jpg rocket__third.png",
    "0.844529271 camera__orig.png camera__turned.jpg camera__crop5.png",
    "0.9375 brick__orig.png brick__turned.jpg brick__third.png",
    "0.96875 coins__orig.png coins__turned.jpg coins__x75.webp coins__third.png",
    "0.96875 cell__orig.png cell__turned.jpg cell__third.png",
    "0.863499045 moon__orig.png moon__turned.jpg moon__crop5.png moon__third.png",
    "0.96875 page__orig.png page__turned.jpg page__crop5.png page__crop10.jpg",
    "0.874469459 text__orig.png text__turned.jpg text__crop5.png",
    "0.844741225 clock_motion__orig.png clock_motion__crop5.png",
    "1 gravel__q20.jpg gravel__x75.webp",
    "0.692134738 camera__crop10.jpg camera__half.jpg camera__third.png",
    "1 grass__q20.jpg grass__half.jpg",
    "0.90625 brick__q20.jpg brick__x75.webp brick__half.jpg",
    "0.991551459 camera__q20.jpg camera__x75.webp",
};

// Not simply the fast groups with more members. The astronaut group gains crop10 and falls to
// 0.655731559, a print distance of about 0.248, just inside the crop limit of 0.25.
// chelsea__crop5.png, on the other hand, leaves the group of its original and pairs with crop10
// instead, which lifts the original's group from 0.71875 to 1.
const std::vector<std::string> thoroughGroups = {
    "0.90625 retina__orig.png retina__q20.jpg retina__turned.jpg retina__crop5.png retina__x75.webp "
    "retina__half.jpg retina__third.png",
    "0.707170665 hubble_deep_field__orig.png hubble_deep_field__q20.jpg hubble_deep_field__crop5.png "
    "hubble_deep_field__crop10.jpg hubble_deep_field__x75.webp hubble_deep_field__third.png",
    "0.75 motorcycle_left__orig.png motorcycle_left__q20.jpg motorcycle_left__turned.jpg "
    "motorcycle_left__crop5.png motorcycle_left__x75.webp motorcycle_left__half.jpg "
    "motorcycle_left__third.png",
    "0.819454074 ihc__orig.png ihc__q20.jpg ihc__turned.jpg ihc__crop5.png ihc__x75.webp ihc__half.jpg "
    "ihc__third.png",
    "0.655731559 astronaut__orig.png astronaut__q20.jpg astronaut__turned.jpg astronaut__crop5.png "
    "astronaut__crop10.jpg astronaut__x75.webp astronaut__half.jpg astronaut__third.png",
    "1 coffee__orig.png coffee__q20.jpg coffee__turned.jpg coffee__x75.webp coffee__half.jpg "
    "coffee__third.png",
    "0.771601796 coffee__crop5.png coffee__crop10.jpg",
    "0.992942154 hubble_deep_field__turned.jpg hubble_deep_field__half.jpg",
    "1 chelsea__orig.png chelsea__q20.jpg chelsea__turned.jpg chelsea__x75.webp chelsea__half.jpg "
    "chelsea__third.png",
    "1 rocket__orig.png rocket__q20.jpg rocket__turned.jpg",
    "0.96875 grass__orig.png grass__turned.jpg grass__x75.webp grass__third.png",
    "1 gravel__orig.png gravel__turned.jpg gravel__half.jpg gravel__third.png",
    "0.8125 rocket__crop5.png rocket__crop10.jpg rocket__x75.webp rocket__half.jpg rocket__third.png",
    "0.783238709 brick__orig.png brick__turned.jpg brick__crop5.png brick__crop10.jpg brick__third.png",
    "0.768733025 chelsea__crop5.png chelsea__crop10.jpg",
    "0.817026258 grass__crop5.png grass__crop10.jpg",
    "0.784775019 gravel__crop5.png gravel__crop10.jpg",
    "0.799646616 coins__orig.png coins__turned.jpg coins__crop5.png coins__x75.webp coins__third.png",
    "1 camera__orig.png camera__turned.jpg",
    "0.692134738 camera__crop5.png camera__crop10.jpg camera__half.jpg camera__third.png",
    "0.96875 cell__orig.png cell__turned.jpg cell__third.png",
    "0.96875 page__orig.png page__turned.jpg page__crop5.png page__crop10.jpg",
    "0.715797842 text__orig.png text__turned.jpg text__crop5.png text__crop10.jpg",
    "0.844741225 clock_motion__orig.png clock_motion__crop5.png",
    "1 moon__orig.png moon__turned.jpg moon__third.png",
    "0.874818206 cell__crop5.png cell__crop10.jpg",
    "1 gravel__q20.jpg gravel__x75.webp",
    "0.865721107 moon__crop5.png moon__crop10.jpg",
    "1 grass__q20.jpg grass__half.jpg",
    "0.90625 brick__q20.jpg brick__x75.webp brick__half.jpg",
    "0.991551459 camera__q20.jpg camera__x75.webp",
};

TEST(SimilarImageResults, BothModesKeepTheirGroupsOnTheCalibrationPhotographs) {
    // The path is null when the photographs are not there; the test is then skipped, not failed,
    // so a build without them can still pass.
    if (test::calibrationPhotos == nullptr)
        GTEST_SKIP() << "python3-skimage's photographs could not be fetched at configure time";
    // Comes before the first copy is written and before a finder decodes anything.
    ImageDecoder::start();
    // Has to live until both modes have run, since each of them opens the files again.
    const test::TempDir dir;
    // The tree is written by hand with each file's own length as both sizes, so the order of
    // groups (by allocated bytes) does not depend on the file system's allocation.
    std::vector<test::TreeShape> files;
    for (const std::string& photo : test::calibrationPhotoNames)
        for (const Copy& copy : copies) {
            // Drops the photograph's own extension: coffee.png with the first copy would become
            // "coffee__orig.png". A name without a dot would be kept whole.
            const std::string name = photo.substr(0, photo.find('.')) + "__" + copy.suffix;
            // `/` binds tighter than `+`, so the save options are appended to the finished path.
            ASSERT_TRUE(test::writeCopy(std::string(test::calibrationPhotos) + "/" + photo,
                                        dir / name + copy.saveOptions, copy.change));
            // The word `struct` is needed because the function `stat` has the same name as the
            // type.
            struct stat status {};
            ASSERT_EQ(stat((dir / name).c_str(), &status), 0) << name;
            // The real length matters twice: it decides whether the copy reaches the minimum size,
            // and it sets the order of the groups. An encoder that writes other lengths can
            // therefore reorder the tables without any change in the judgement.
            files.push_back(test::TreeShape::file(name, status.st_size));
        }
    // Rooted at the temporary folder, so the paths the finder puts together from the tree name the
    // real files.
    const auto tree = test::buildTree(test::TreeShape::folder("", files), dir.path());

    for (const Mode mode : allSimilarImageModes) {
        SimilarImageOptions options;
        options.mode = mode;
        // Made without a fingerprinter, so this one reads and decodes the pictures themselves.
        SimilarImageFinder finder;
        const SimilarResult result = finder.run(*tree, options);
        // Thorough mode would come back as fast if the copies ever numbered more than 3000, and
        // the wrong table would then be compared.
        EXPECT_EQ(result.mode, mode);
        // A copy that could not be decoded would merely be absent from its group; this check names
        // the cause.
        EXPECT_EQ(result.unreadable, 0);
        const std::vector<std::string> got = describe(result, dir.path());
        // The vectors are compared in order, so groups that swap places fail just as a changed
        // score does. The message then holds the measured table in full.
        EXPECT_EQ(got, mode == Mode::fast ? fastGroups : thoroughGroups)
            << rawValue(mode) << " groups measured:\n"
            << quoted(got);
    }
}

} // namespace
} // namespace pelx
