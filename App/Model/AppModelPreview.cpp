// The gate between a selection and a deletion run: the preview the user confirms or declines.
#include "Model/AppModel.h"

#include "Platform/Files/NewFileProbe.h"
#include "Platform/Files/PathComponents.h"

namespace pelx {

namespace {

PreviewRequest newRequest(CleanupPlan plan, DeletionMode mode,
                          std::shared_ptr<ReviewReply> continuation = {}) {
    return PreviewRequest{DeletionReport::newId(), std::move(plan), mode, std::move(continuation)};
}

} // namespace

bool AppModel::canKeepReports() const {
    if (!historyWriteRefusal()) return true;
    return storePath_ && canCreateFileIn(parentPath(*storePath_));
}

void AppModel::publishPreview(PreviewRequest request) {
    OptionalPreview replaced = std::exchange(preview_, std::nullopt);
    setPreview(std::move(request));
    // The run waiting for the replaced review ends, cancelled, instead of waiting for ever.
    if (replaced && replaced->continuation) replaced->continuation->answer(std::nullopt);
}

void AppModel::reviewBasket() {
    // The shortcut still reaches the model while the cleaning overlay covers the window.
    if (basket_.empty() || cleaning_) return;
    std::vector<CleanupItem> items;
    items.reserve(basket_.size());
    for (const auto& [path, item] : basket_) items.push_back(item);
    publishPreview(newRequest(CleanupPlan(std::move(items)), DeletionMode::moveToTrash));
}

void AppModel::reviewEmptyTrash(const std::vector<TrashItem>& items) {
    if (items.empty() || cleaning_) return;
    std::vector<CleanupItem> candidates;
    candidates.reserve(items.size());
    for (const TrashItem& item : items) candidates.push_back(item.cleanupItem());
    publishPreview(newRequest(CleanupPlan(std::move(candidates)), DeletionMode::permanent));
}

void AppModel::presentReview(ReviewReply reply) {
    CleanupPlan plan = reply.request().plan();
    publishPreview(newRequest(std::move(plan), DeletionMode::moveToTrash,
                              std::make_shared<ReviewReply>(std::move(reply))));
}

void AppModel::confirm(const PreviewRequest& request, const CleanupPlan& plan, bool highRiskAcknowledged) {
    if (!preview_ || preview_->id != request.id) return;
    // The request is closed before anything runs, so a second confirm of the same sheet is stale:
    // one manual cleanup per confirmation, never two at once.
    // Screens may pass the pending request's own plan, which closing the request destroys.
    CleanupPlan confirmed = plan;
    const std::shared_ptr<ReviewReply> continuation = preview_->continuation;
    const DeletionMode mode = preview_->mode;
    setPreview(std::nullopt);
    if (!continuation) return execute(std::move(confirmed), highRiskAcknowledged, mode);
    CleanupAuthorization authorization(confirmed, highRiskAcknowledged);
    continuation->answer(ReviewApproval{std::move(confirmed), std::move(authorization)});
}

void AppModel::cancelPreview(const PreviewRequest& request) {
    if (!preview_ || preview_->id != request.id) return;
    const std::shared_ptr<ReviewReply> continuation = preview_->continuation;
    setPreview(std::nullopt);
    if (continuation) continuation->answer(std::nullopt);
}

} // namespace pelx
