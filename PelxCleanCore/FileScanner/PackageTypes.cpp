/*
 * Decides whether a folder counts as a package by looking up its lower-cased extension in a fixed
 * set.
 */
#include "FileScanner/PackageTypes.h"

namespace pelx::PackageTypes {

const std::unordered_set<std::string>& extensions() {
    static const std::unordered_set<std::string> table{
        "app", "bundle", "framework", "plugin", "kext", "appex", "xpc", "photoslibrary", "musiclibrary",
        "tvlibrary", "aplibrary", "imovielibrary", "fcpbundle", "logicx", "band", "xcodeproj", "xcworkspace",
        "playground", "rtfd", "pages", "numbers", "key", "sparsebundle", "pkg", "mpkg", "prefpane",
        "qlgenerator", "saver", "component", "vst", "vst3", "lproj", "xcarchive", "dsym", "docset", "scptd",
        "wdgt", "download", "photolibrary", "pvm", "vmwarevm", "utm",
        // A repository's own store (".git", or "name.git" for a bare one) is kept by its tool.
        "git", "hg", "svn"};
    return table;
}

bool isPackageName(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    // Only the last part counts: "a.tar.APP" gives "app", and ".git" gives "git". A trailing dot
    // gives an empty string, which is not in the table.
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) {
        // Only ASCII letters are folded, so the result does not depend on the locale and other
        // bytes stay as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extensions().contains(extension);
}

} // namespace pelx::PackageTypes
