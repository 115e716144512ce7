#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelx {

/// The mounts of the process's mount namespace as the kernel lists them in mountinfo, in the
/// kernel's order (a mount always after the mount it sits on). Texts are decoded from the
/// kernel's octal escapes ("\040" for a space) and otherwise kept as raw bytes.
class MountTable {
public:
    struct Entry {
        int mountID = 0;
        int parentID = 0;
        uint32_t major = 0; ///< device of the file system's superblock (shared by btrfs subvolumes)
        uint32_t minor = 0;
        std::string root;       ///< folder of the file system mounted here ("/" for all of it)
        std::string mountPoint; ///< where it is mounted
        std::string options;    ///< per-mount options ("ro", "rw", ...)
        std::string fsType;     ///< "ext4", "btrfs", "fuse.sshfs", ...
        std::string source;     ///< "/dev/sda1", "server:/export", "tmpfs", ...
        std::string superOptions;

        /// True when `name` is one of the comma-separated per-mount options.
        [[nodiscard]] bool hasOption(std::string_view name) const;
        /// The value of `name=` among the super-block options, or "" when absent.
        [[nodiscard]] std::string superOption(std::string_view name) const;
    };

    /// Parses mountinfo text; malformed lines are skipped.
    [[nodiscard]] static MountTable parse(std::string_view text);
    /// Reads `<procRoot>/self/mountinfo` (at most 16 MiB); an empty table when it cannot be read.
    /// A last line without its line end is taken as cut off and left out.
    [[nodiscard]] static MountTable read(const std::string& procRoot);

    /// Decodes the kernel's three-digit octal escapes; anything else is kept as written.
    [[nodiscard]] static std::string decodeEscapes(std::string_view field);

    /// True for a network file system type ("nfs", "cifs", "fuse.sshfs", ...).
    [[nodiscard]] static bool isNetworkType(std::string_view fsType);
    /// True for a network file system or any FUSE one: its answers come from a server or a
    /// daemon, and a call on it blocks for as long as that one does not answer.
    [[nodiscard]] static bool mayHang(std::string_view fsType);

    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace pelx
