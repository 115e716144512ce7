/*
 * Answers questions about file categories from one constant table, whose rows give each category
 * its stored name, title key and extensions. Names and titles are read straight from the row,
 * while the reverse search by name walks the rows in order. Extension lookups go through a hash
 * table built from the same rows, so a new extension needs no change outside its row.
 */
#include "StorageAccounting/FileCategory.h"

#include <unordered_map>

#include "StorageAccounting/Localizer.h"

namespace pelx {
namespace {

struct CategoryInfo {
    std::string_view rawValue;
    std::string_view title;
    std::string_view extensions;
};

// Rows are found by position, so they must stand in the order of the enumerators: `archive` has
// the value 3 and reads the fourth row. Swapping two rows would swap their names, titles and
// extensions without a compile error.
constexpr std::array<CategoryInfo, allFileCategories.size()> infos{{
    {"video", textKey("Video"), "mp4 mov m4v mkv avi wmv flv webm mpg mpeg m2ts mts 3gp prores mxf braw r3d"},
    {"audio", textKey("Audio"), "mp3 m4a aac wav aiff aif flac ogg opus wma alac caf m4b mid midi"},
    {"image", textKey("Images"),
     "jpg jpeg png heic heif tiff tif gif bmp webp raw cr2 cr3 nef arw dng orf rw2 psd psb svg ico icns avif "
     "jxl"},
    {"archive", textKey("Archives"), "zip tar gz tgz bz2 tbz xz txz 7z rar zst lz4 cpio xar aar"},
    {"diskImage", textKey("Disk images"),
     "dmg iso img sparseimage sparsebundle toast cdr vmdk vdi qcow2 vhd vhdx"},
    {"installer", textKey("Installers"), "pkg mpkg xip ipa apk msi exe deb rpm"},
    {"document", textKey("Documents"),
     "pdf doc docx xls xlsx ppt pptx pages numbers key txt rtf rtfd md epub csv tex odt ods odp"},
    {"code", textKey("Code"),
     "swift m mm h c cc cpp hpp py js ts tsx jsx rb go rs java kt php sh json yml yaml xml html css sql o a "
     "dylib so "
     "class jar"},
    {"application", textKey("Applications"), "app"},
    {"other", textKey("Other"), ""},
}};

const CategoryInfo& info(FileCategory category) { return infos[static_cast<size_t>(category)]; }

using Table = std::unordered_map<std::string_view, FileCategory>;

// The keys are views into the string literals of `infos`, which live as long as the program, so no
// text is copied.
Table buildTable() {
    Table table;
    for (FileCategory category : allFileCategories) {
        std::string_view rest = info(category).extensions;
        while (!rest.empty()) {
            const size_t space = rest.find(' ');
            const std::string_view word = rest.substr(0, space);
            // Doubled spaces give an empty word, which is skipped. A word listed under two
            // categories would end up with the later one.
            if (!word.empty()) table.insert_or_assign(word, category);
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
    }
    return table;
}

} // namespace

std::string_view rawValue(FileCategory category) { return info(category).rawValue; }

std::optional<FileCategory> fileCategoryFromRawValue(std::string_view text) {
    for (FileCategory category : allFileCategories) {
        if (info(category).rawValue == text) return category;
    }
    return std::nullopt;
}

std::string title(FileCategory category) { return L(info(category).title); }

FileCategory fileCategoryOf(std::string_view extension) {
    // Initialisation of a local static is thread-safe, and later calls just read it.
    static const Table table = buildTable();
    const auto it = table.find(extension);
    return it == table.end() ? FileCategory::other : it->second;
}

} // namespace pelx
