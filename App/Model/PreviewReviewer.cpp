#include "Model/PreviewReviewer.h"

#include <QMetaObject>

#include "Model/AppModel.h"

namespace pelx {

std::optional<ReviewApproval> PreviewReviewer::review(const ReviewRequest& request) {
    // Shared, because the queued call is copied; the last copy to go declines an unanswered reply.
    auto reply = std::make_shared<ReviewReply>(request.reply());
    QMetaObject::invokeMethod(
        model_, [model = model_, reply] { model->presentReview(std::move(*reply)); }, Qt::QueuedConnection);
    return request.wait();
}

} // namespace pelx
