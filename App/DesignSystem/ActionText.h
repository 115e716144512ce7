#pragma once

#include <QString>

#include <string>

namespace pelx {

/// The text of a button, menu item or action as Qt must be given it: "&" doubled, so that
/// "Caches & Logs" shows its ampersand instead of underlining the next letter as a keyboard
/// mnemonic. Labels that show plain text need no such care.
[[nodiscard]] QString actionText(const std::string& text);

} // namespace pelx
