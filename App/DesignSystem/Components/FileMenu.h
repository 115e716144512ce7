#pragma once

#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace pelx {

/// What the standard file actions do, given by the caller: show the item in the file manager,
/// open Quick Look on a list of paths, put a path on the clipboard.
struct FileActions {
    std::function<void(const std::string& path)> reveal;
    std::function<void(const std::vector<std::string>& paths)> quickLook;
    std::function<void(const std::string& path)> copyPath;
};

/// The context-menu items on a row that shows a file, in this order: "Reveal in Finder"
/// (reveal the item), "Quick Look" (Quick Look on [path]) and "Copy Path" (the full path,
/// unabbreviated). Nothing checks first that the path still exists. Main thread.
namespace FileMenu {

void addItems(QMenu& menu, const std::string& path, const FileActions& actions);

} // namespace FileMenu

} // namespace pelx
