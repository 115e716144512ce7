/*
 * Splits and normalises paths purely as text, without asking the disk, so links are not followed.
 * The extension functions share one rule for finding the dot and expect a single name, not a path:
 * a dot in a parent folder would be taken for the extension's.
 */
#include "CleanupPlanner/PathText.h"

#include <vector>

namespace pelx {

std::string lastPathComponent(std::string_view path) {
    if (path.empty()) return {};
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    if (end == 1 && path[0] == '/') return "/";
    // The search starts before the trailing slashes: "/a/b//" has `end` 4, finds the slash at 2
    // and gives "b".
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string_view::npos) return std::string(path.substr(0, end));
    return std::string(path.substr(slash + 1, end - slash - 1));
}

namespace {

// The position of the extension's dot in `name`, or npos. A dot that starts the name does not
// begin an extension, and neither does a final dot.
size_t extensionDot(std::string_view name) {
    // Only the last dot counts: "a.tar.gz" has the extension "gz" and becomes "a.tar" without it.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::string_view::npos;
    return dot;
}

} // namespace

std::string pathExtension(std::string_view name) {
    const size_t dot = extensionDot(name);
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string deletingPathExtension(std::string_view name) {
    const size_t dot = extensionDot(name);
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string standardizedPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        if (part == "..") {
            // At the root ".." is dropped, so "/a/../../b" gives "/b".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    // The result is always absolute: "a/b" becomes "/a/b", and an empty path "/".
    return out.empty() ? "/" : out;
}

} // namespace pelx
