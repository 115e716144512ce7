#pragma once

#include <optional>
#include <string>
#include <unordered_map>

namespace pelx {

/// What the system tells about the block device behind a mount source: its UUID and label from
/// the udev links in `<devDiskRoot>/by-uuid` and `by-label`, and whether it is removable or
/// internal from `<sysRoot>/class/block`. The link folders are listed once, at construction.
/// Read-only after construction, so any thread may ask.
class BlockDevices {
public:
    struct Description {
        std::optional<std::string> uuid;  ///< absent when no by-uuid link names the device
        std::optional<std::string> label; ///< absent when no by-label link names the device
        bool isRemovable = false;         ///< the disk says removable, or sits on a USB bus
        bool isInternal = false;          ///< a physical disk that is not removable
    };

    BlockDevices(const std::string& devDiskRoot, std::string sysRoot);

    /// The description of the device named by a mount source such as "/dev/sda1" or
    /// "/dev/mapper/root" (its links resolved); all absent and false for a source that is not a
    /// path under /dev (network shares, pseudo file systems).
    [[nodiscard]] Description describe(const std::string& source) const;

    /// A udev link name with its "\xHH" escapes decoded ("My\x20Disk" is "My Disk").
    [[nodiscard]] static std::string decodeLinkName(const std::string& name);

private:
    void describeKernelDevice(const std::string& name, int depth, Description& out, bool& allInternal) const;

    std::string sysRoot_;
    std::unordered_map<std::string, std::string> uuidByDevice_;
    std::unordered_map<std::string, std::string> labelByDevice_;
};

} // namespace pelx
