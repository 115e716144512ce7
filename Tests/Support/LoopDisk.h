#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace pelx::test {

/// A real disk for a test: an image file of `size` bytes made by a file system's own tool (its
/// `mkfs` command line, the image's path appended), attached to a free loop device for as long
/// as this lives, and gone with it. Mount it through `PrivateMounts` by `device()`.
class LoopDisk {
public:
    LoopDisk(const std::vector<std::string>& mkfs, off_t size);
    /// A byte-for-byte copy of `original` (a cloned stick: the same UUID, ids, inodes and birth
    /// times) on a loop device of its own. Copy it while `original` is not mounted, so its blocks
    /// are all on the device.
    struct CopyOf {
        const LoopDisk& original;
    };
    explicit LoopDisk(CopyOf copy);
    ~LoopDisk();
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    /// Empty when the disk is there; else the reason a test skips with (no such tool, no loop
    /// device).
    [[nodiscard]] const std::string& unavailable() const { return unavailable_; }
    /// Its device node ("/dev/loop3").
    [[nodiscard]] const std::string& device() const { return device_; }

private:
    /// Attaches the image open at `backing` (closed here) to a free loop device.
    void attach(int backing);

    std::string unavailable_;
    std::string device_;
    int disk_ = -1;
};

} // namespace pelx::test
