#pragma once

#include <cstdint>
#include <optional>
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

    /// True for a network file system type ("nfs", "cifs", "fuse.sshfs", ...): what the volume
    /// list shows as a network volume. Whether it may hang is `mayHang`'s to say.
    [[nodiscard]] static bool isNetworkType(std::string_view fsType);

    /// True for the kinds of file system known to answer: the kernel's block file systems, the
    /// memory ones and the kernel's own views, whose calls are served by the kernel alone.
    [[nodiscard]] static bool isKnownToAnswer(std::string_view fsType);
    /// True when a call on a file system of kind `fsType` may block for as long as a server, a
    /// daemon or a host does not answer: every kind not known to answer. The file system that
    /// holds the home (`holdsHome`), which the program reads throughout anyway, answers as it
    /// always did, unless it is FUSE, a network or virtual-machine share or autofs.
    /// The one rule for what is asked only off the calling thread, within a time-out.
    [[nodiscard]] static bool mayHang(std::string_view fsType, bool holdsHome);
    /// `mayHang` for the file system `entry` mounts, the home being the process's `HOME`.
    [[nodiscard]] bool mayHang(const Entry& entry) const;

    /// The mount whose mount point is the deepest at or above `path`, compared as text (nothing
    /// on the path is touched); null when none is.
    [[nodiscard]] const Entry* holding(std::string_view path) const;
    /// True when `entry` mounts the file system that holds `home` (found as text): the same
    /// device as the mount holding it. `home` is the process's `HOME` when not given; false when
    /// that is not an absolute path.
    [[nodiscard]] bool holdsHome(const Entry& entry,
                                 std::optional<std::string_view> home = std::nullopt) const;

    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace pelx
