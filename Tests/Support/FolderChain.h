#pragma once

#include <cstdint>
#include <string>

namespace pelx::test {

/// A chain of `levels` folders each named "d" inside the one above, made through descriptors so
/// its paths may pass the system's path limit many times. Every level below the top holds a file
/// "f" of (level % 7) + 1 bytes with no blocks, and every level a side folder ("s0" to "s15")
/// holding one empty file "e", so a walk has subfolders still to open on its way back up. Removed with
/// everything inside it, whatever its depth, when the object goes away.
class FolderChain {
public:
    /// Makes the chain as the folder `name` of the existing folder `parent`.
    FolderChain(const std::string& parent, const std::string& name, int levels);
    ~FolderChain();
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    /// Regular files in the chain.
    [[nodiscard]] int64_t files() const { return 2 * int64_t{levels_}; }
    /// Folders in the chain, its top included.
    [[nodiscard]] int64_t folders() const { return 2 * int64_t{levels_} + 1; }
    /// Logical bytes of its files.
    [[nodiscard]] int64_t logicalBytes() const;

private:
    std::string parent_;
    std::string name_;
    std::string path_;
    int levels_;
};

} // namespace pelx::test
