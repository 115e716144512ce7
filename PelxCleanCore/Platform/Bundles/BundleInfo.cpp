/*
 * Loads a bundle's Info.plist with libplist into a plain map and derives the bundle's other paths
 * from it. read() settles the layout first, and the shallow flag it sets then steers executable()
 * and boundFiles(). The parsed tree is released before read() returns, as the map holds copies of
 * the texts.
 */
#include "Platform/Bundles/BundleInfo.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "Platform/Bundles/PlistNesting.h"
#include "Platform/Files/RegularFile.h"

namespace pelx {
namespace {

// Real Info.plist files are a few KiB; the limit only keeps a hostile bundle from making the
// reader allocate without bound.
constexpr uint64_t maximumInfoPlistBytes = 4u << 20;

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};

bool isFolder(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a folder passes; a path that cannot be examined does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::optional<BundleInfo> BundleInfo::read(const std::string& path) {
    if (!isFolder(path)) return std::nullopt;
    BundleInfo bundle;
    bundle.path = path;
    bundle.infoPlist = path + "/Contents/Info.plist";
    auto contents = RegularFile::read(bundle.infoPlist, maximumInfoPlistBytes);
    // The top-level Info.plist is tried only when there is no Contents folder. A bundle that has
    // one but lacks a readable property list in it is refused, not taken for shallow.
    if (!contents && !isFolder(path + "/Contents")) {
        bundle.shallow = true;
        bundle.infoPlist = path + "/Info.plist";
        contents = RegularFile::read(bundle.infoPlist, maximumInfoPlistBytes);
    }
    // Nesting is checked on the raw bytes, before the parser below builds its tree from them.
    if (!contents || contents->empty() || !PlistNesting::isShallow(*contents)) return std::nullopt;

    plist_t parsed = nullptr;
    // The read limit of 4 MiB keeps the size within 32 bits.
    plist_from_memory(contents->data(), static_cast<uint32_t>(contents->size()), &parsed);
    // Owning the tree from here on frees it on the early return as well as at the end.
    const std::unique_ptr<void, PlistDeleter> root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;

    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root.get(), &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.get(), it, &key, &value);
        // A null key marks the end of the dictionary. Each key handed out is a copy to free below,
        // while the value still belongs to the tree.
        if (!key) break;
        std::optional<std::string> text;
        if (value && plist_get_node_type(value) == PLIST_STRING) {
            uint64_t length = 0;
            const char* data = plist_get_string_ptr(value, &length);
            text = data ? std::string(data, length) : std::string();
        }
        // A value that is no string is stored as an empty optional: the map shows that the key
        // exists, though string() answers the same as for a missing key.
        bundle.info.emplace(key, std::move(text));
        free(key);
    }
    free(it);
    return bundle;
}

std::optional<std::string> BundleInfo::string(const std::string& key) const {
    const auto it = info.find(key);
    return it == info.end() ? std::nullopt : it->second;
}

std::optional<std::string> BundleInfo::executable() const {
    const auto name = string("CFBundleExecutable");
    // The length-counted text may hold a NUL, at which system calls would end the path and so
    // reach a different file than the one named.
    if (!name || name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos ||
        name->find('\0') != std::string::npos)
        return std::nullopt;
    return shallow ? path + "/" + *name : path + "/Contents/MacOS/" + *name;
}

CodeSignature::BoundFiles BundleInfo::boundFiles() const {
    return {infoPlist, shallow ? path + "/_CodeSignature/CodeResources"
                               : path + "/Contents/_CodeSignature/CodeResources"};
}

} // namespace pelx
