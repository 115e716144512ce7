#pragma once

#include "Actions/WorkflowReviewer.h"

namespace pelx {

class AppModel;

/// The reviewer of the model's action runs: shows each review as the model's cleanup preview
/// and waits for the user's answer there.
///
/// Threads: `review` is called on the run's thread; it hands the review to the main thread and
/// blocks until the review is answered (confirmed or cancelled in the preview, declined when the
/// preview is replaced, or declined by a cancel of the run). A reply that never reaches the
/// model (gone meanwhile) declines as it is dropped.
class PreviewReviewer final : public WorkflowReviewer {
public:
    explicit PreviewReviewer(AppModel* model) : model_(model) {}

    [[nodiscard]] std::optional<ReviewApproval> review(const ReviewRequest& request) override;

private:
    AppModel* const model_;
};

} // namespace pelx
