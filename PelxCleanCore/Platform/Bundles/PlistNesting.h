#pragma once

#include <string_view>

namespace pelx::PlistNesting {

/// Containers nested deeper than this are refused before parsing: the property-list library
/// recurses once per level and runs out of stack on a few hundred thousand levels. Real
/// Info.plist files nest fewer than ten.
inline constexpr int maximumDepth = 128;

/// True when `bytes`, read as a binary ("bplist00") or XML property list, nests arrays,
/// dictionaries and sets at most `maximumDepth` deep. A binary list whose trailer, offset
/// table or references point outside the data, or whose objects form a cycle, is refused too, as
/// is one whose objects, each counted once per reference to it, outnumber its bytes.
/// XML comments, CDATA sections and double-quoted values inside tags are skipped, as the
/// library reads them, and an unmatched closing tag lowers no depth. Pure; any thread.
[[nodiscard]] bool isShallow(std::string_view bytes);

} // namespace pelx::PlistNesting
