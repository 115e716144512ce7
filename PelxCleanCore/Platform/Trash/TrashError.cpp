/*
 * Gives a Trash error its text and sorts a system error number into a kind; the text comes from
 * the number when there is one, and from the kind only when it is 0.
 */
#include "Platform/Trash/TrashError.h"

#include <cerrno>
#include <cstring>

namespace pelx {

std::string TrashError::description() const {
    if (code != 0) {
        char buffer[256];
        // The GNU form returns the text, which may or may not live in `buffer`.
        return ::strerror_r(code, buffer, sizeof buffer);
    }
    switch (kind) {
    case Kind::noTrash:
        return "No Trash on this volume";
    case Kind::notInTrash:
        return "Not inside a Trash";
    case Kind::readOnly:
        return "Read-only file system";
    case Kind::permissionDenied:
        return "Permission denied";
    case Kind::vanished:
        return "No such file or directory";
    case Kind::diskGone:
        return "Its disk is no longer mounted";
    case Kind::replaced:
        return "Replaced by another item";
    case Kind::other:
        break;
    }
    return "Unknown error";
}

TrashError TrashError::fromErrno(int code, std::string operation, std::string path) {
    Kind kind = Kind::other;
    if (code == EROFS)
        kind = Kind::readOnly;
    else if (code == EACCES || code == EPERM)
        kind = Kind::permissionDenied;
    // ENOENT, for one, stays `other` here, so a caller that knows the item vanished or its disk is
    // gone must set that kind itself.
    return {kind, code, std::move(operation), std::move(path)};
}

} // namespace pelx
