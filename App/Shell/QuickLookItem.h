#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

#include "Base/Date.h"

namespace pelx {

/// What the Quick Look window knows of one listed path apart from its picture: the item's
/// status and, for a regular file whose start reads as UTF-8 text, that text. Made off the main
/// thread by `read`; a plain value.
struct QuickLookItem {
    /// Bytes of a text file shown at most; the rest is left out.
    static constexpr size_t textLimit = 256 * 1024;

    bool exists = false;
    bool folder = false;
    int64_t size = 0; ///< logical bytes of a file; 0 for anything else
    std::optional<Date> modified;
    std::optional<Date> created; ///< absent where the file system keeps no birth time
    std::optional<QString> text; ///< the first `textLimit` bytes, when they read as text
    bool textCut = false;        ///< the file holds more than `textLimit` bytes

    /// The item at `path`, never following a final symbolic link. The text is read only from a
    /// regular file, opened as every read of the system opens files (so a FIFO or device never
    /// blocks), and kept when it holds no NUL byte and is valid UTF-8 (a sequence cut at the
    /// limit is dropped). An empty file has no text. Blocks on the file system: any thread but
    /// the main one.
    [[nodiscard]] static QuickLookItem read(const std::string& path);

    /// `bytes` as text under the rule above, `cut` saying that they stop at the limit.
    [[nodiscard]] static std::optional<QString> decodeText(const std::string& bytes, bool cut);
};

} // namespace pelx
