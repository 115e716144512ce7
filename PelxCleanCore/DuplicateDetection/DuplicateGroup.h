#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "DuplicateDetection/DuplicateFile.h"
#include "StorageAccounting/RecoverableEstimate.h"

namespace pelx {

/// Two or more files with byte-identical contents, identified by `digest`. A plain value; every
/// member function is pure and callable from any thread.
struct DuplicateGroup {
    /// SHA-256 of the contents: 64 lower-case hexadecimal digits.
    std::string digest;
    /// Logical size in bytes of one copy (all copies have it).
    int64_t logicalSize = 0;
    /// The copies in path order (`pathPrecedes`).
    std::vector<DuplicateFile> files;

    /// Bytes held by the copies beyond the first; 0 for a group without files.
    [[nodiscard]] int64_t redundantLogical() const;
    /// True when removing a copy may free less than its size: two files carry the same non-zero
    /// clone identifier, or any file may share blocks.
    [[nodiscard]] bool sharesStorage() const;
    /// The space that removing the group's files named in `paths` would free. A file that has
    /// further hard-link names frees nothing; a file's lower bound is its private size, or its
    /// allocated size when the private size is unknown or larger.
    [[nodiscard]] RecoverableEstimate recoverable(const std::set<std::string>& paths) const;

    /// Result order: larger `redundantLogical` first, then smaller digest.
    [[nodiscard]] static bool precedes(const DuplicateGroup& a, const DuplicateGroup& b);

    friend bool operator==(const DuplicateGroup&, const DuplicateGroup&) = default;
};

} // namespace pelx
