#pragma once

#include <string>
#include <string_view>

/// The folder that displayed paths are abbreviated against.
namespace pelx::PathDisplay {

/// The current home folder. Initially, on first use, the process's HOME, else the account's
/// home folder from the password database, else empty. Callable from any thread.
[[nodiscard]] std::string home();

/// Replaces the home folder. The application sets it once at launch, before workers start;
/// the value is guarded, so a later change is still safe, only not atomic with a running list.
void setHome(std::string folder);

} // namespace pelx::PathDisplay

namespace pelx {

/// The display form of a path with H = `PathDisplay::home()`: "~" for H itself, "~/…" for a
/// path that begins with H followed by "/", else the text unchanged. The comparison is byte for
/// byte and case-sensitive; nothing is standardised and no "~" is ever expanded. An empty H
/// abbreviates nothing. Callable from any thread.
[[nodiscard]] std::string abbreviatingHome(std::string_view text);

} // namespace pelx
