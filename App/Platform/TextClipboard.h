#pragma once

#include <string>

namespace pelx {

/// The desktop clipboard. Main thread.
namespace TextClipboard {

/// Empties the clipboard, then puts `text` on it as plain text. Bytes that are not UTF-8 (a
/// path with such a name) are repaired, as the clipboard holds Unicode text.
void copy(const std::string& text);

} // namespace TextClipboard

} // namespace pelx
