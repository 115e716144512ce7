/*
 * Splits paths purely as text, without touching the file system; trailing slashes are trimmed
 * first where the last component matters.
 */
#include "Platform/PathComponents.h"

namespace pelx {

namespace {

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

} // namespace

std::string parentPath(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    // Trims again because slashes may be doubled: "/a//b" is cut to "/a/", then to "/a".
    return std::string(withoutTrailingSlashes(path.substr(0, slash)));
}

std::string finalPathComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    if (path == "/") return "/";
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // After a trailing slash start equals the size; that last round finds an empty piece and ends
    // the loop.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) pieces.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return pieces;
}

} // namespace pelx
