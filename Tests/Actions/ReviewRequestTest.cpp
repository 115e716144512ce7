#include "Actions/ReviewRequest.h"

#include <gtest/gtest.h>

#include <thread>

#include "Actions/PendingReview.h"

namespace pelx {
namespace {

CleanupPlan planOf(std::vector<std::string> paths) {
    std::vector<CleanupItem> items;
    for (std::string& path : paths) {
        CleanupItem item;
        item.path = std::move(path);
        items.push_back(std::move(item));
    }
    return CleanupPlan(std::move(items));
}

ReviewApproval approval(const CleanupPlan& plan) { return {plan, CleanupAuthorization(plan, false)}; }

TEST(ReviewRequestTest, TheFirstAnswerStandsForEveryCopy) {
    const CleanupPlan plan = planOf({"/h/a", "/h/b"});
    const ReviewRequest request(plan);
    const ReviewRequest copy = request;
    EXPECT_EQ(copy.id(), request.id());
    EXPECT_NE(ReviewRequest(plan).id(), request.id()); // every request is new, same plan or not
    EXPECT_FALSE(request.isAnswered());

    EXPECT_TRUE(copy.answer(std::nullopt));
    EXPECT_FALSE(request.answer(approval(plan))); // a late yes cannot overturn the no
    EXPECT_TRUE(request.isAnswered());
    EXPECT_EQ(request.wait(), std::nullopt);
}

TEST(ReviewRequestTest, AWaitEndsWithAnAnswerGivenOnAnotherThread) {
    const CleanupPlan smaller = planOf({"/h/a"});
    const ReviewRequest request(planOf({"/h/a", "/h/b"}));
    std::thread user([reply = request.reply(), &smaller]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the user takes a while
        reply.answer(approval(smaller));
    });
    const std::optional<ReviewApproval> answer = request.wait();
    user.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->plan, smaller);
    EXPECT_TRUE(answer->authorization.covers("/h/a"));
    EXPECT_FALSE(answer->authorization.covers("/h/b"));
}

TEST(ReviewRequestTest, AReplyDroppedUnansweredDeclines) {
    const ReviewRequest request(planOf({"/h/a"}));
    std::thread([reply = request.reply()] {}).join();
    EXPECT_TRUE(request.isAnswered());
    EXPECT_EQ(request.wait(), std::nullopt);

    // A reply moved on is answered by its new owner, not declined by the moved-from object.
    const ReviewRequest other(planOf({"/h/b"}));
    ReviewReply first = other.reply();
    {
        ReviewReply second = std::move(first);
        EXPECT_FALSE(other.isAnswered());
        EXPECT_TRUE(second.answer(approval(other.plan())));
    }
    EXPECT_TRUE(other.wait().has_value());

    // Overwriting a held reply declines the review it held.
    const ReviewRequest overwritten(planOf({"/h/c"}));
    ReviewReply held = overwritten.reply();
    held = ReviewRequest(planOf({"/h/d"})).reply();
    EXPECT_EQ(overwritten.wait(), std::nullopt);
}

TEST(PendingReviewTest, AReplacedReviewIsDeclinedAndAnswersToItAreIgnored) {
    PendingReview pending;
    EXPECT_FALSE(pending.current());
    const ReviewRequest first(planOf({"/h/a"}));
    const ReviewRequest second(planOf({"/h/b"}));
    pending.publish(first.reply());
    ASSERT_TRUE(pending.current());
    EXPECT_EQ(pending.current()->id(), first.id());

    // The waiting run of the first review goes on, declined, as soon as another is published.
    std::thread waiting([&] { EXPECT_EQ(first.wait(), std::nullopt); });
    pending.publish(second.reply());
    waiting.join();
    EXPECT_EQ(pending.current()->id(), second.id());

    // A sheet still showing the first review answers nothing.
    EXPECT_FALSE(pending.answer(first.id(), approval(first.plan())));
    EXPECT_FALSE(second.isAnswered());
    EXPECT_EQ(first.wait(), std::nullopt);

    EXPECT_TRUE(pending.answer(second.id(), approval(second.plan())));
    EXPECT_FALSE(pending.current());
    EXPECT_TRUE(second.wait().has_value());
    EXPECT_FALSE(pending.answer(second.id(), std::nullopt)); // answered and gone
}

TEST(PendingReviewTest, ReviewsPublishedAndAnsweredFromManyThreadsAllEnd) {
    PendingReview pending;
    std::vector<ReviewRequest> requests;
    for (int i = 0; i < 40; ++i) requests.emplace_back(planOf({"/h/" + std::to_string(i)}));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = t; i < requests.size(); i += 4) {
                pending.publish(requests[i].reply());
                if (const std::optional<ReviewRequest> shown = pending.current())
                    pending.answer(shown->id(), approval(shown->plan()));
            }
        });
    for (std::thread& thread : threads) thread.join();
    pending.publish(ReviewRequest(planOf({"/h/last"})).reply()); // lets the last one held go
    // Whatever the interleaving, no review is left waiting.
    for (const ReviewRequest& request : requests) EXPECT_TRUE(request.isAnswered());
}

} // namespace
} // namespace pelx
