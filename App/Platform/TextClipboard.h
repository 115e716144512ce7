#pragma once

#include <string>

namespace pelx {

/// The desktop clipboard. Main thread.
namespace TextClipboard {

/// Empties the clipboard, then puts the path on it twice: as plain text, where bytes that are
/// not UTF-8 are repaired (the clipboard's text is Unicode), and as a `text/uri-list` of one
/// file URL whose percent-encoded bytes name exactly this file, for pasting into file managers
/// and terminals.
void copyPath(const std::string& path);

} // namespace TextClipboard

} // namespace pelx
