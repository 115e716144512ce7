#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelx::test {

/// Mounts for one test, made in a private mount namespace of the calling thread so nothing is
/// seen outside the test process; each is detached when the object goes away, last first.
/// Declare it after the folders the mounts lie in, so it goes first.
class PrivateMounts {
public:
    /// Enters the private namespace; `unavailable` says why not where the machine allows none.
    PrivateMounts();
    ~PrivateMounts();
    PrivateMounts(const PrivateMounts&) = delete;
    PrivateMounts& operator=(const PrivateMounts&) = delete;

    /// Empty when mounts can be made here; else the reason a test skips with.
    [[nodiscard]] const std::string& unavailable() const { return unavailable_; }

    /// Mounts `source` at `target` (as mount(2) takes them, `options` its data); nothing on
    /// success, else why not.
    [[nodiscard]] std::optional<std::string> mount(const char* source, const std::string& target,
                                                   const char* type, unsigned long flags,
                                                   const char* options = nullptr);
    /// Mounts at `target` a FUSE file system whose server never answers: every look at it or
    /// inside it waits until the end of the object, which lets the waiting questions return
    /// before it detaches the mount. Nothing on success, else why not (no FUSE device here).
    [[nodiscard]] std::optional<std::string> mountSilent(const std::string& target);
    /// The same as a FUSE block file system (`fuseblk`, as NTFS and exFAT disks mounted through
    /// FUSE show), over a loop device of a small file that goes with the mount. Nothing on
    /// success, else why not (no loop or FUSE device here).
    [[nodiscard]] std::optional<std::string> mountSilentDisk(const std::string& target);
    /// Detaches the mount at `target` now (the last one made there); nothing on success, else why not.
    [[nodiscard]] std::optional<std::string> unmount(const std::string& target);
    /// Ends the silent servers' connections now: what waits on them returns with an error.
    void hangUp();
    /// Detaches `path` too at the end: where a mount went with its folder.
    void detachAtEnd(std::string path) { mounted_.push_back(std::move(path)); }

private:
    std::string unavailable_;
    std::vector<std::string> mounted_;
    std::vector<int> silentServers_;
};

} // namespace pelx::test
