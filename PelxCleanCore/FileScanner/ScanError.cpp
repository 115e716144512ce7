/*
 * Maps each error kind to a string literal, so `what` allocates nothing and the pointer stays
 * valid.
 */
#include "FileScanner/ScanError.h"

namespace pelx {

const char* ScanError::what() const noexcept {
    switch (kind_) {
    case Kind::rootNotFound:
        return "rootNotFound";
    case Kind::rootNotDirectory:
        return "rootNotDirectory";
    case Kind::rootUnreadable:
        return "rootUnreadable";
    }
    return "rootUnreadable";
}

} // namespace pelx
