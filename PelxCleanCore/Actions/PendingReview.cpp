/*
 * Holds a one-place slot between the thread that offers a review and the one that answers it.
 * Replies move in and out under the lock, but are answered or destroyed only after it is released.
 */
#include "Actions/PendingReview.h"

#include <utility>

namespace pelx {

void PendingReview::publish(ReviewReply reply) {
    std::optional<ReviewReply> replaced;
    {
        const std::lock_guard guard(lock_);
        replaced = std::exchange(held_, std::move(reply));
    }
    // `replaced` declines its review here, outside the lock.
}

std::optional<ReviewRequest> PendingReview::current() const {
    const std::lock_guard guard(lock_);
    if (!held_) return std::nullopt;
    return held_->request();
}

bool PendingReview::answer(std::string_view id, std::optional<ReviewApproval> approval) {
    std::optional<ReviewReply> answered;
    {
        const std::lock_guard guard(lock_);
        if (!held_ || held_->id() != id) return false;
        // Empties the slot before answering, so a second call with the same id finds nothing and
        // returns false.
        answered = std::exchange(held_, std::nullopt);
    }
    return answered->answer(std::move(approval));
}

} // namespace pelx
