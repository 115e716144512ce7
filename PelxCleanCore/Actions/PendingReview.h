#pragma once

#include <mutex>
#include <optional>
#include <string_view>

#include "Actions/ReviewRequest.h"

namespace pelx {

/// The one review waiting for the user's answer: what the application's preview shows while a
/// running action waits in its review step. It holds at most one reply. Publishing another
/// declines the one held (its run goes on, cancelled, instead of waiting for ever), and an answer
/// counts only when it names the review held, so a sheet answering a review it no longer shows
/// changes nothing.
///
/// Threads: any thread; one lock guards the slot and is never held while a review is answered.
class PendingReview {
public:
    /// Holds `reply`, declining the review held before, if any.
    void publish(ReviewReply reply);
    /// The review held: its id and plan; nothing when none is held.
    [[nodiscard]] std::optional<ReviewRequest> current() const;
    /// Answers the held review and lets it go, when its id is `id`. False, changing nothing,
    /// when no review or another one is held.
    bool answer(std::string_view id, std::optional<ReviewApproval> approval);

private:
    mutable std::mutex lock_;
    std::optional<ReviewReply> held_; // guarded by lock_
};

} // namespace pelx
