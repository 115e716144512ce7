/*
 * Cuts, joins, tidies and compares paths as plain text. Two private helpers carry the shared
 * rules: one drops trailing slashes, which lets the parent and the last component of a path be cut
 * at the same place, and the other finds the dot of an extension, so that the extension and the
 * remaining name fit together.
 */
#include "Platform/Files/PathComponents.h"

namespace pelx {

namespace {

// The size test keeps a lone "/", so "//" becomes "/", and lets empty text through unchanged.
std::string_view trimmedOfSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// The position of the extension's dot in `name`, or npos. A dot that starts the name does not
// begin an extension, and neither does a final dot.
size_t extensionDot(std::string_view name) {
    // In "a.tar.gz" this is position 5, which gives the extension "gz" and the remaining name
    // "a.tar".
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::string_view::npos;
    return dot;
}

} // namespace

std::string parentPath(std::string_view path) {
    path = trimmedOfSlashes(path);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    // The text before the last slash can end in slashes itself: "/a//b" is cut to "/a/" and then
    // trimmed to "/a".
    return std::string(trimmedOfSlashes(path.substr(0, slash)));
}

std::string lastPathComponent(std::string_view path) {
    path = trimmedOfSlashes(path);
    if (path == "/") return "/";
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) pieces.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return pieces;
}

std::string pathExtension(std::string_view name) {
    const size_t dot = extensionDot(name);
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string deletingPathExtension(std::string_view name) {
    const size_t dot = extensionDot(name);
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string withoutTrailingSlashes(std::string_view path) { return std::string(trimmedOfSlashes(path)); }

std::string joinedPath(std::string_view folder, std::string_view name) {
    std::string out = withoutTrailingSlashes(folder);
    // The root is the one folder that keeps its slash after trimming; adding another would give
    // "//name".
    if (out != "/") out += '/';
    out += name;
    return out;
}

std::string standardizedPath(std::string_view path) {
    // Most paths are tidy already: kept as they are, without taking them apart.
    bool tidy = path.size() > 1 && path.starts_with('/');
    // `start` may equal the size, so "/a/" yields an empty last piece and counts as untidy. find
    // gives npos, the largest value, when no slash is left, and min turns that into the end of the
    // text.
    for (size_t start = 1; tidy && start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        tidy = !part.empty() && part != "." && part != "..";
        start = end + 1;
    }
    if (tidy) return std::string(path);
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        if (part == "..") {
            // A ".." with nothing left to remove is dropped: "/../a" gives "/a", and "/a/./b/../c"
            // gives "/a/c".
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
    return out.empty() ? "/" : out;
}

bool isAtOrUnder(std::string_view path, std::string_view folder, RootFolder root) {
    folder = trimmedOfSlashes(folder);
    // The text comparison below would reject "/a" for the folder "/", because the character after
    // the prefix is "a" and not a slash; this case therefore needs its own answer.
    if (folder == "/" && root == RootFolder::holdsEveryPath) return path.starts_with('/');
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool isStrictlyUnder(std::string_view path, std::string_view folder, RootFolder root) {
    return path != trimmedOfSlashes(folder) && isAtOrUnder(path, folder, root);
}

} // namespace pelx
