#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace pelx::test {

/// Values an Info.plist fixture may hold at its top level.
using PlistValue = std::variant<std::string, int64_t, bool>;
using PlistDictionary = std::map<std::string, PlistValue>;

/// Property-list bytes for `entries`, XML or binary, written with libplist.
[[nodiscard]] std::string plistBytes(const PlistDictionary& entries, bool binary);

/// Makes an application bundle folder at `path` whose Info.plist holds `entries`: in
/// Contents/ (the usual layout) or, when `shallow`, at the top. Returns the Info.plist path.
std::string makeBundle(const std::string& path, const PlistDictionary& entries, bool binary = false,
                       bool shallow = false);

} // namespace pelx::test
