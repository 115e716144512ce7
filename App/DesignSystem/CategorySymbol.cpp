/*
 * Maps a file category to a symbol name through a switch without a default, so that a compiler
 * warning about unhandled enumerators can point to a category left out here.
 */
#include "DesignSystem/CategorySymbol.h"

namespace pelx {

std::string_view symbolName(FileCategory category) {
    switch (category) {
    case FileCategory::video:
        return "film";
    case FileCategory::audio:
        return "waveform";
    case FileCategory::image:
        return "photo";
    case FileCategory::archive:
        return "archivebox";
    case FileCategory::diskImage:
        return "externaldrive";
    case FileCategory::installer:
        return "shippingbox";
    case FileCategory::document:
        return "doc.text";
    case FileCategory::code:
        return "chevron.left.forwardslash.chevron.right";
    case FileCategory::application:
        return "app.window";
    case FileCategory::other:
        return "doc";
    }
    // Reached only by a value that matches no case, which then looks like `other`.
    return "doc";
}

} // namespace pelx
