#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The commands of a file manager's custom actions file (Thunar's "uca.xml"), which the file
/// manager starts from its menus as a desktop entry's `Exec` (field codes and quoting alike).
/// Pure; any thread.
namespace pelx::CustomActions {

/// The text of every `<command>` element of `xml`, in file order, its character and entity
/// references read ("&amp;", "&#38;"...). An element left open ends the text.
[[nodiscard]] std::vector<std::string> commands(std::string_view xml);

} // namespace pelx::CustomActions
