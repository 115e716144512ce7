#pragma once

#include <exception>

#include "Base/EnumNames.h"

namespace pelx {

/// Why an action may not run: thrown by `Workflow::validate()` and by the runner. It carries no
/// user text; where it is shown, the text is the case name (`what()`).
class WorkflowError : public std::exception {
public:
    enum class Kind {
        removalWithoutReview,  ///< a move to the Trash without its own review just before it
        duplicatesWithoutScan, ///< a duplicate search with no scan before it
        empty,                 ///< no steps at all
    };

    explicit WorkflowError(Kind kind) : kind_(kind) {}

    [[nodiscard]] Kind kind() const { return kind_; }
    /// The case name ("removalWithoutReview"...).
    [[nodiscard]] const char* what() const noexcept override;

    friend bool operator==(const WorkflowError& a, const WorkflowError& b) { return a.kind_ == b.kind_; }

private:
    Kind kind_;
};

/// The case names, which are how the error is shown.
inline constexpr EnumNames<WorkflowError::Kind, 3> workflowErrorNames{{
    {WorkflowError::Kind::removalWithoutReview, "removalWithoutReview"},
    {WorkflowError::Kind::duplicatesWithoutScan, "duplicatesWithoutScan"},
    {WorkflowError::Kind::empty, "empty"},
}};

} // namespace pelx
