#include "Actions/WorkflowError.h"

namespace pelx {

const char* WorkflowError::what() const noexcept {
    switch (kind_) {
    case Kind::removalWithoutReview: return "removalWithoutReview";
    case Kind::duplicatesWithoutScan: return "duplicatesWithoutScan";
    case Kind::empty: return "empty";
    }
    return "";
}

} // namespace pelx
