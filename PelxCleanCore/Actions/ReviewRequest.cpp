/*
 * Gives a review one answer shared by the copies of its request through a common State: the first
 * answer() stores the result and wakes the threads blocked in wait(). A ReviewReply holds such a
 * copy and declines through it when destroyed or overwritten, so losing the reply also ends the
 * wait.
 */
#include "Actions/ReviewRequest.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "SafeDeletion/DeletionReport.h"

namespace pelx {

struct ReviewRequest::State {
    explicit State(CleanupPlan offered) : plan(std::move(offered)) {}

    const std::string id = DeletionReport::newId();
    const CleanupPlan plan;
    mutable std::mutex lock;
    std::condition_variable answered;
    // Kept apart from `answer`, because an empty answer is a real one: it means declined.
    bool hasAnswer = false;               // guarded by lock
    std::optional<ReviewApproval> answer; // guarded by lock
};

ReviewRequest::ReviewRequest(CleanupPlan plan) : state_(std::make_shared<State>(std::move(plan))) {}

const std::string& ReviewRequest::id() const { return state_->id; }
const CleanupPlan& ReviewRequest::plan() const { return state_->plan; }

bool ReviewRequest::answer(std::optional<ReviewApproval> approval) const {
    {
        const std::lock_guard guard(state_->lock);
        if (state_->hasAnswer) return false;
        state_->hasAnswer = true;
        state_->answer = std::move(approval);
    }
    state_->answered.notify_all();
    return true;
}

bool ReviewRequest::isAnswered() const {
    const std::lock_guard guard(state_->lock);
    return state_->hasAnswer;
}

std::optional<ReviewApproval> ReviewRequest::wait() const {
    std::unique_lock guard(state_->lock);
    // The condition is tested before blocking, so an answer given earlier returns at once and a
    // spurious wake-up goes back to waiting.
    state_->answered.wait(guard, [&] { return state_->hasAnswer; });
    return state_->answer;
}

ReviewReply ReviewRequest::reply() const { return ReviewReply(*this); }

// Moving an optional leaves the source engaged, so it is emptied explicitly; otherwise the
// destructor of `other` would answer through a request whose state has been moved away.
ReviewReply::ReviewReply(ReviewReply&& other) noexcept
    : request_(std::exchange(other.request_, std::nullopt)) {}

ReviewReply& ReviewReply::operator=(ReviewReply&& other) noexcept {
    if (this != &other) {
        if (request_) request_->answer(std::nullopt);
        request_ = std::exchange(other.request_, std::nullopt);
    }
    return *this;
}

ReviewReply::~ReviewReply() {
    if (request_) request_->answer(std::nullopt);
}

} // namespace pelx
