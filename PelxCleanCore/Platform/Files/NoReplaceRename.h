#pragma once

#include <string>

namespace pelx {

/// Renames `from` (in folder descriptor `fromFolder`) to `to` (in `toFolder`) only when nothing
/// exists under `to`: renameat2 with RENAME_NOREPLACE, and where the file system lacks that flag,
/// a plain rename after checking that the name is free. Returns 0, or the errno (EEXIST when the
/// name is taken). Never copies: across devices it fails with EXDEV.
[[nodiscard]] int renameWithoutReplacing(int fromFolder, const std::string& from, int toFolder,
                                         const std::string& to);

} // namespace pelx
