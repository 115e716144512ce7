#pragma once

#include <string>

namespace pelx {

/// Why a Trash operation did not happen, with the system error number, the operation and the
/// path it concerned kept together. A plain value.
struct TrashError {
    enum class Kind {
        noTrash,          ///< the item's device has no usable Trash (nothing was moved)
        notInTrash,       ///< permanent removal asked for something outside every known Trash
        readOnly,         ///< EROFS
        permissionDenied, ///< EACCES or EPERM
        vanished,         ///< the item is no longer there
        diskGone,         ///< the item's disk is no longer mounted where it was (nothing was moved)
        replaced,         ///< another file now sits under the item's name (or a parent was swapped)
        other,
    };

    Kind kind = Kind::other;
    int code = 0; ///< errno of the failed call; 0 when no call failed (noTrash, replaced)
    std::string operation;
    std::string path;

    /// The error from `code` as the system describes it (not translated by the app). Without a
    /// code, a short English description of the kind.
    [[nodiscard]] std::string description() const;

    /// Kind from the error number: EROFS readOnly, EACCES/EPERM permissionDenied, else other.
    [[nodiscard]] static TrashError fromErrno(int code, std::string operation, std::string path);

    friend bool operator==(const TrashError&, const TrashError&) = default;
};

} // namespace pelx
