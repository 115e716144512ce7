#pragma once

#include <string>
#include <string_view>

#include "Platform/Files/RegularFile.h"

/// AppImages: self-mounting application images, recognised by their magic bytes ("AI" then the
/// type, 1 or 2, at offset 8), never by their execute bit or name.
namespace pelx::AppImageFile {

/// True when `header` (the first bytes of a file) carries the AppImage magic. Pure.
[[nodiscard]] bool hasMagic(std::string_view header);

/// True when `path` is a regular file that carries the magic; a final link is followed only when
/// `link` says so. Reads eleven bytes, never blocks on a FIFO or device; any thread.
[[nodiscard]] bool isAppImage(const std::string& path,
                              RegularFile::FinalLink link = RegularFile::FinalLink::refuse);

/// The name a user knows the image by, from its file name: "Krita-5.2.1-x86_64.AppImage" gives
/// "Krita"; a name without a version or architecture part loses only its extension. Pure.
[[nodiscard]] std::string displayName(std::string_view fileName);

} // namespace pelx::AppImageFile
