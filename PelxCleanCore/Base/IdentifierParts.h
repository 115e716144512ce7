#pragma once

#include <string_view>
#include <vector>

namespace pelx {

/// The dot-separated parts of an application identifier ("org.gimp.GIMP"), empty parts left
/// out. Views into `identifier`. Pure.
[[nodiscard]] std::vector<std::string_view> identifierParts(std::string_view identifier);

/// True when `part`, compared without case, is a last part of an application identifier that
/// says what kind of program it is, not which one ("com.spotify.Client"): "app",
/// "application", "client", "desktop", "gui". Such a part names no program. Pure.
[[nodiscard]] bool isGenericIdentifierPart(std::string_view part);

} // namespace pelx
