#include "Platform/Volumes/BlockDevices.h"

#include <climits>
#include <unistd.h>
#include <vector>

#include "Base/TextCodec.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/LinkedFolder.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/SmallFile.h"

namespace pelx {
namespace {

std::string resolved(const std::string& path) { return platform::resolvedPath(path).value_or(std::string()); }

std::vector<std::string> folderNames(const std::string& path) {
    return FolderListing::names(path).value_or(std::vector<std::string>{});
}

// Maps the kernel device name each link points at ("sda1" for "../../sda1") to the link name.
std::unordered_map<std::string, std::string> linksByDevice(const std::string& folder) {
    std::unordered_map<std::string, std::string> map;
    for (const std::string& name : folderNames(folder)) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink((folder + "/" + name).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        map.emplace(lastPathComponent(std::string(target, static_cast<size_t>(n))),
                    BlockDevices::decodeLinkName(name));
    }
    return map;
}

} // namespace

BlockDevices::BlockDevices(const std::string& devDiskRoot, std::string sysRoot)
    : sysRoot_(std::move(sysRoot)), uuidByDevice_(linksByDevice(devDiskRoot + "/by-uuid")),
      labelByDevice_(linksByDevice(devDiskRoot + "/by-label")) {}

std::string BlockDevices::decodeLinkName(const std::string& name) {
    // A label is shown, never opened: a stray backslash is kept rather than losing the label.
    return *TextCodec::unescaped(name, TextCodec::Escape::backslashHex, TextCodec::BadEscape::keepAsText);
}

BlockDevices::Description BlockDevices::describe(const std::string& source) const {
    Description out;
    if (!source.starts_with("/dev/")) return out;
    const std::string real = resolved(source);
    const std::string name = lastPathComponent(real.empty() ? source : real);
    if (name.empty()) return out;
    if (auto it = uuidByDevice_.find(name); it != uuidByDevice_.end()) out.uuid = it->second;
    if (auto it = labelByDevice_.find(name); it != labelByDevice_.end()) out.label = it->second;
    bool allInternal = true;
    describeKernelDevice(name, 0, out, allInternal);
    out.isInternal = out.isInternal && allInternal && !out.isRemovable;
    return out;
}

// Follows a mapped or RAID device down to its physical disks (`slaves`): removable when any of
// them is, internal when all of them are physical disks that are not.
void BlockDevices::describeKernelDevice(const std::string& name, int depth, Description& out,
                                        bool& allInternal) const {
    std::string device = resolved(sysRoot_ + "/class/block/" + name);
    if (device.empty() || depth > 8) {
        allInternal = false;
        return;
    }
    const std::vector<std::string> slaves = folderNames(device + "/slaves");
    if (!slaves.empty()) {
        for (const std::string& slave : slaves) describeKernelDevice(slave, depth + 1, out, allInternal);
        return;
    }
    if (readSmallFile(device + "/partition", 64)) device = device.substr(0, device.rfind('/'));
    const std::optional<std::string> removable = readSmallFile(device + "/removable", 64);
    const bool onUsb = device.find("/usb") != std::string::npos;
    if ((removable && removable->starts_with("1")) || onUsb) out.isRemovable = true;
    if (device.find("/virtual/") != std::string::npos)
        allInternal = false;
    else
        out.isInternal = true;
}

} // namespace pelx
