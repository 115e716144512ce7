#pragma once

#include <optional>
#include <string>

#include "Platform/Files/FileIdentity.h"
#include "Platform/Trash/Trash.h"
#include "Platform/Trash/TrashError.h"

namespace pelx {

/// What the deletion engine removes through: the Trash in production, a fake in tests. The
/// engine calls it from the thread that runs the cleanup, one item at a time.
class Trasher {
public:
    virtual ~Trasher() = default;

    /// Moves the item at `path` to the Trash, only when it is still the file `expected` (as the
    /// engine examined it). Asks `beforeMove` (when given) before each slot it tries, with that
    /// slot and its file system, and keeps the item where it is when it says no. Gives the new
    /// location when known (with the file as it lies there, when known), or the error; never both.
    [[nodiscard]] virtual Trash::Move trash(const std::string& path, const FileIdentity& expected,
                                            const Trash::BeforeMove& beforeMove) = 0;

    /// Removes the item at `path` for good (a folder with everything in it), only when it is
    /// still `expected`. Nothing on success.
    [[nodiscard]] virtual std::optional<TrashError> remove(const std::string& path,
                                                           const FileIdentity& expected) = 0;

    /// True when `path` lies strictly inside the files/ folder of a Trash this trasher knows:
    /// the only places permanent removal is allowed.
    [[nodiscard]] virtual bool holdsInTrash(const std::string& path) const = 0;
};

} // namespace pelx
