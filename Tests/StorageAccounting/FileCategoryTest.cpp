/*
 * Checks the mapping from a file extension to a FileCategory, and the names and titles of the
 * categories. An extension that is not in the table gives FileCategory::other, so that value
 * doubles as the sign of a failed lookup in the thread test. The lists here repeat the table's
 * extensions by category, with a count for each list and a total over them.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "StorageAccounting/FileCategory.h"

namespace pelx {
namespace {

TEST(FileCategoryTest, ClassifiesTheExactExtensionOnly) {
    // The lookup neither folds case nor trims nor splits: "MP4", "gz " and ".gz" are all unknown.
    // A caller has to pass the lowercase text after the last dot, as "tar.gz" gives other while
    // "gz" gives archive.
    const struct {
        const char* extension;
        FileCategory expected;
    } cases[] = {
        {"mp4", FileCategory::video},
        {"MP4", FileCategory::other},
        {"Mp4", FileCategory::other},
        {"", FileCategory::other},
        {"tar.gz", FileCategory::other},
        {"gz", FileCategory::archive},
        {".gz", FileCategory::other},
        {"gz ", FileCategory::other},
        {"app", FileCategory::application},
        {"pkg", FileCategory::installer},
        {"mpkg", FileCategory::installer},
        {"sparsebundle", FileCategory::diskImage},
        {"sparseimage", FileCategory::diskImage},
        {"key", FileCategory::document},
        {"pages", FileCategory::document},
        {"numbers", FileCategory::document},
        {"o", FileCategory::code},
        {"a", FileCategory::code},
        {"so", FileCategory::code},
        {"dylib", FileCategory::code},
        {"jar", FileCategory::code},
        {"other", FileCategory::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileCategoryOf(c.extension), c.expected) << "'" << c.extension << "'";
}

TEST(FileCategoryTest, TableHoldsTheHundredAndFortySevenExtensions) {
    const struct {
        FileCategory category;
        const char* extensions;
        size_t count;
    } lists[] = {
        {FileCategory::video, "mp4 mov m4v mkv avi wmv flv webm mpg mpeg m2ts mts 3gp prores mxf braw r3d",
         17},
        {FileCategory::audio, "mp3 m4a aac wav aiff aif flac ogg opus wma alac caf m4b mid midi", 15},
        {FileCategory::image,
         "jpg jpeg png heic heif tiff tif gif bmp webp raw cr2 cr3 nef arw dng orf rw2 psd psb svg ico icns "
         "avif jxl",
         25},
        {FileCategory::archive, "zip tar gz tgz bz2 tbz xz txz 7z rar zst lz4 cpio xar aar", 15},
        {FileCategory::diskImage, "dmg iso img sparseimage sparsebundle toast cdr vmdk vdi qcow2 vhd vhdx",
         12},
        {FileCategory::installer, "pkg mpkg xip ipa apk msi exe deb rpm", 9},
        {FileCategory::document,
         "pdf doc docx xls xlsx ppt pptx pages numbers key txt rtf rtfd md epub csv tex odt ods odp", 20},
        {FileCategory::code,
         "swift m mm h c cc cpp hpp py js ts tsx jsx rb go rs java kt php sh json yml yaml xml html css sql "
         "o a "
         "dylib so class jar",
         33},
        {FileCategory::application, "app", 1},
    };
    // The set exposes an extension written in two lists: the counts would still add up to 147, but
    // the set would hold only 146.
    std::set<std::string> all;
    for (const auto& list : lists) {
        std::istringstream words(list.extensions);
        size_t count = 0;
        // The count goes up in the loop's step, once per word read, so it also guards the list
        // itself against a lost or joined word.
        for (std::string word; words >> word; ++count) {
            all.insert(word);
            EXPECT_EQ(fileCategoryOf(word), list.category) << word;
        }
        EXPECT_EQ(count, list.count) << rawValue(list.category);
    }
    EXPECT_EQ(all.size(), 147u);
}

TEST(FileCategoryTest, CasesRawValuesAndTitles) {
    // An assertion that stops the test, because front() and back() on an empty container are
    // undefined. Ten is the nine categories listed above plus other.
    ASSERT_EQ(allFileCategories.size(), 10u);
    EXPECT_EQ(allFileCategories.front(), FileCategory::video);
    EXPECT_EQ(allFileCategories.back(), FileCategory::other);
    // A raw value must lead back to its own category, which also means that no two categories
    // share one.
    for (FileCategory category : allFileCategories)
        EXPECT_EQ(fileCategoryFromRawValue(rawValue(category)), category);
    EXPECT_EQ(rawValue(FileCategory::diskImage), "diskImage");
    EXPECT_FALSE(fileCategoryFromRawValue("Video"));
    EXPECT_FALSE(fileCategoryFromRawValue(""));
    EXPECT_EQ(title(FileCategory::video), "Video");
    EXPECT_EQ(title(FileCategory::other), "Other");
}

TEST(FileCategoryTest, ThreadsClassifyingAtOnceSeeTheWholeTable) {
    std::vector<std::thread> threads;
    // One slot per thread, so the threads never write the same element and need no lock. The slots
    // are read only after the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&wrong, t] {
            for (const char* ext : {"vhdx", "jar", "mp4", "app", "odp", "midi"})
                if (fileCategoryOf(ext) == FileCategory::other) ++wrong[t];
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
} // namespace pelx
