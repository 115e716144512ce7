/*
 * Builds property-list bytes with libplist and writes them as the Info.plist of a bundle folder.
 * makeBundle picks the folder by layout, then passes the output of plistBytes to
 * MachOFixture::writeAll and returns its result.
 */
#include "Support/BundleFixture.h"

#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>

#include "Support/MachOFixture.h"

namespace pelx::test {

std::string plistBytes(const PlistDictionary& entries, bool binary) {
    plist_t root = plist_new_dict();
    for (const auto& [key, value] : entries) {
        plist_t node = nullptr;
        if (const auto* text = std::get_if<std::string>(&value))
            node = plist_new_string(text->c_str());
        else if (const auto* number = std::get_if<int64_t>(&value))
            node = plist_new_uint(static_cast<uint64_t>(*number));
        else
            node = plist_new_bool(std::get<bool>(value) ? 1 : 0);
        // The dictionary takes ownership of the node, so freeing the root below frees the values
        // too.
        plist_dict_set_item(root, key.c_str(), node);
    }
    char* data = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(root, &data, &length);
    else
        plist_to_xml(root, &data, &length);
    std::string bytes(data, length);
    // The string already holds its own copy, so libplist's buffer can go.
    free(data);
    plist_free(root);
    return bytes;
}

std::string makeBundle(const std::string& path, const PlistDictionary& entries, bool binary, bool shallow) {
    const std::string folder = shallow ? path : path + "/Contents";
    std::filesystem::create_directories(folder);
    return MachOFixture::writeAll(folder + "/Info.plist", plistBytes(entries, binary));
}

} // namespace pelx::test
