#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Actions/ReviewApproval.h"
#include "CleanupPlanner/CleanupPlan.h"

namespace pelx {

class ReviewReply;

/// One review a running action puts to the user: the plan offered, a fresh identity and, once
/// given, the one answer. Copies share the same review. It is answered at most once: the first
/// answer stands and later ones are ignored, so a late confirmation can never overturn a review
/// declined by a cancel, a replacement or a dropped reply.
///
/// Threads: any thread may answer, wait or read; the shared state has its own lock, held only to
/// read or set the answer and never while calling out.
class ReviewRequest {
public:
    explicit ReviewRequest(CleanupPlan plan);

    /// A random UUID, upper-case; a new one for every request.
    [[nodiscard]] const std::string& id() const;
    [[nodiscard]] const CleanupPlan& plan() const;

    /// Answers the review: an approval, or nothing to decline. False, and nothing changes, when
    /// it was answered already.
    bool answer(std::optional<ReviewApproval> approval) const;
    [[nodiscard]] bool isAnswered() const;
    /// Blocks until the review is answered, then gives the answer (nothing = declined).
    [[nodiscard]] std::optional<ReviewApproval> wait() const;

    /// The handle for whoever is to answer (the preview the user sees): it declines the review
    /// when it goes away unanswered, so a reply that is dropped never strands the waiting run.
    [[nodiscard]] ReviewReply reply() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

/// The answering end of a review, owned by whoever shows it to the user. Move-only; destroying
/// or overwriting a reply that was not answered declines its review. Any thread.
class ReviewReply {
public:
    ReviewReply(ReviewReply&& other) noexcept;
    ReviewReply& operator=(ReviewReply&& other) noexcept;
    ReviewReply(const ReviewReply&) = delete;
    ReviewReply& operator=(const ReviewReply&) = delete;
    ~ReviewReply();

    /// The review answered through this reply (sharing its state).
    [[nodiscard]] const ReviewRequest& request() const { return *request_; }
    [[nodiscard]] const std::string& id() const { return request_->id(); }
    /// `ReviewRequest::answer`: false when the review was answered already (declined by a cancel).
    bool answer(std::optional<ReviewApproval> approval) const {
        return request_->answer(std::move(approval));
    }

private:
    friend class ReviewRequest;
    explicit ReviewReply(ReviewRequest request) : request_(std::move(request)) {}

    std::optional<ReviewRequest> request_; ///< empty once moved from
};

} // namespace pelx
