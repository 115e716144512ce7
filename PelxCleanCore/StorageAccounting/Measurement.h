#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Base/Date.h"
#include "Platform/Files/FileIdentity.h"
#include "StorageAccounting/RecoverableEstimate.h"

namespace pelx {

/// The size record of one item measured outside a scan.
struct Measurement {
    int64_t logical = 0;          ///< content bytes (a folder: the sum over its files)
    int64_t allocated = 0;        ///< allocated bytes (a folder: the sum over its files)
    int64_t privateSize = -1;     ///< bytes shared with no clone or snapshot; -1 = not measured
    int64_t files = 0;            ///< 1 for anything but a folder; a folder's file count
    std::optional<Date> modified; ///< newest modification time found, whole seconds
    bool isDirectory = false;
    uint64_t fileID = 0;   ///< inode number of the item itself
    uint64_t device = 0;   ///< device of the item itself; 0 when not recorded
    uint32_t fileType = 0; ///< the item's S_IFMT bits; 0 when not recorded
    /// Where the item was: its path with every link of its folder followed, the item itself not
    /// followed (a link stays the link). Nothing when it was not measured on disk or its folder
    /// could not be resolved.
    std::optional<std::string> realPath;
    /// When the item was made, nanoseconds since 1970; only where the file system reports it.
    std::optional<int64_t> born;
    bool incomplete = false; ///< totals may be short (scan failed or parts unreadable)

    /// Removing this item frees from its private size (when measured and not above the
    /// allocation) up to its allocated size.
    [[nodiscard]] RecoverableEstimate recoverable() const;
    /// Which file the item was when measured on disk (device and inode); nothing when either was
    /// not recorded. No file system has device 0 or inode 0.
    [[nodiscard]] std::optional<FileIdentity> identity() const;

    friend bool operator==(const Measurement&, const Measurement&) = default;
};

/// The sum of one field over the measurements of `items` (records with a `measurement`).
template <typename Items>
[[nodiscard]] int64_t totalOf(const Items& items, int64_t Measurement::*field) {
    int64_t total = 0;
    for (const auto& item : items) total += item.measurement.*field;
    return total;
}

} // namespace pelx
