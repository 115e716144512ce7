#include "Platform/Volumes/DiskUuid.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "Platform/Files/FolderListing.h"

namespace pelx {

namespace {

// The longest UUID text taken: a 36-character UUID and far more; anything longer is no UUID.
constexpr size_t longestUuid = 64;

bool isAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool DiskUuid::names(const MountTable::Entry& entry) {
    if (entry.major == 0 || !entry.source.starts_with('/')) return false;
    // The source is the text given at mount time: it must still name the device mounted.
    struct stat source {};
    return ::stat(entry.source.c_str(), &source) == 0 && S_ISBLK(source.st_mode) &&
           source.st_rdev == makedev(entry.major, entry.minor);
}

bool DiskUuid::isWellFormed(std::string_view text) {
    if (text.empty() || text.size() > longestUuid) return false;
    for (const char c : text)
        if (!isAsciiAlphanumeric(c) && c != '-') return false;
    return true;
}

std::optional<std::string> DiskUuid::of(const MountTable::Entry& entry, const std::string& links) {
    if (!names(entry)) return std::nullopt;
    const dev_t mounted = makedev(entry.major, entry.minor);
    const std::optional<std::vector<std::string>> linked = FolderListing::names(links);
    if (!linked) return std::nullopt;
    std::optional<std::string> found;
    for (const std::string& name : *linked) {
        struct stat device {};
        if (::stat((links + "/" + name).c_str(), &device) != 0 || !S_ISBLK(device.st_mode) ||
            device.st_rdev != mounted)
            continue;
        // Two names for one device, or one that is no UUID, name nothing for certain.
        if (found || !isWellFormed(name)) return std::nullopt;
        found = name;
    }
    return found;
}

} // namespace pelx
