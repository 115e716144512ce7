#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pelx {

/// The kind of a file, decided by its file-name extension alone.
enum class FileCategory {
    video,
    audio,
    image,
    archive,
    diskImage,
    installer,
    document,
    code,
    application,
    other,
};

/// The ten categories in declaration order.
inline constexpr std::array<FileCategory, 10> allFileCategories{
    FileCategory::video,       FileCategory::audio,     FileCategory::image,    FileCategory::archive,
    FileCategory::diskImage,   FileCategory::installer, FileCategory::document, FileCategory::code,
    FileCategory::application, FileCategory::other,
};

/// The case name, which is how the category is stored and compared as text.
[[nodiscard]] std::string_view rawValue(FileCategory category);
/// The category whose case name is exactly `text` (case-sensitive), else nothing.
[[nodiscard]] std::optional<FileCategory> fileCategoryFromRawValue(std::string_view text);
/// The display title ("Video", "Disk images", …), localised.
[[nodiscard]] std::string title(FileCategory category);

/// The category of an extension (without its dot) from the built-in table of 147 extensions,
/// or `other`. The text is used exactly as passed: callers lower-case it first ("MP4" is
/// `other`). The table is built once on first use and never changes; callable from any thread.
[[nodiscard]] FileCategory fileCategoryOf(std::string_view extension);

} // namespace pelx
