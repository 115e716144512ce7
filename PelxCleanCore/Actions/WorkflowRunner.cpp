/*
 * Runs an action's steps in order on the calling thread, while other threads may cancel the run or
 * read its log and reports. run() validates first, then hands each step to perform() with one
 * RunState, from which outcome() builds the result. A review blocks the run in ask(); cancel()
 * ends that wait by declining the request, and also cancels a move in progress.
 */
#include "Actions/WorkflowRunner.h"

#include <chrono>

#include "Actions/WorkflowError.h"
#include "FileScanner/ScanTree.h"
#include "SafeDeletion/DeletionEngine.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

WorkflowRunner::WorkflowRunner(SafetyPolicy policy, std::shared_ptr<Trasher> trasher, std::string home)
    : policy_(std::move(policy)), trasher_(std::move(trasher)), home_(std::move(home)) {}

WorkflowRunner::WorkflowRunner(DeletionEngine::Makers makers, std::string home)
    : makers_(std::move(makers)), home_(std::move(home)) {}

WorkflowOutcome WorkflowRunner::run(const Workflow& workflow, WorkflowReviewer& reviewer,
                                    const std::set<std::string>& runningBundleIDs) {
    workflow.validate();
    // The makers are called only once the action is known to be valid. Each is taken out before
    // its call, so a later run keeps the policy and trasher made here.
    if (makers_.policy) policy_.emplace(std::exchange(makers_.policy, {})());
    if (makers_.trasher) trasher_ = std::exchange(makers_.trasher, {})();
    RunState state(runningBundleIDs);
    for (size_t index = 0; index < workflow.steps.size(); ++index) {
        // Tested between steps only; a step under way is not stopped from here.
        if (cancelled_.isSet()) return outcome(state, Ending::cancelled);
        if (!perform(workflow.steps[index], static_cast<int>(index), state, reviewer))
            return outcome(state, Ending::declined);
    }
    return outcome(state, Ending::completed);
}

bool WorkflowRunner::perform(const WorkflowStep& step, int index, RunState& state,
                             WorkflowReviewer& reviewer) {
    using Kind = WorkflowStep::Kind;
    switch (step.kind()) {
    case Kind::scanFolder:
        scanFolder(step, index, state);
        break;
    case Kind::findDuplicates:
        findDuplicates(step, index, state);
        break;
    case Kind::collectCaches:
    case Kind::collectDeveloperData:
        collectCatalog(step, index, state);
        break;
    case Kind::collectDownloads:
        collectDownloads(step, index, state);
        break;
    case Kind::review:
        // The only step whose result can stop the run: false becomes Ending::declined in run().
        return review(index, state, reviewer);
    case Kind::moveToTrash:
        moveToTrash(index, state);
        break;
    case Kind::report:
        note(index, L("Report ready."));
        state.reportRequested = true;
        break;
    }
    return true;
}

std::optional<ReviewApproval> WorkflowRunner::ask(WorkflowReviewer& reviewer, const ReviewRequest& request) {
    {
        const std::lock_guard guard(lock_);
        // This copy shares its state with `request`, so an answer given by cancel() reaches the
        // wait below.
        reviewInProgress_ = request;
    }
    // `cancel` sets the flag before it looks for a review, and the review is published before the
    // flag is read here: whichever comes second sees the other, so a cancel that came after the
    // last test still ends the review, before anyone is asked or while they are.
    if (cancelled_.isSet()) request.answer(std::nullopt);
    // Clears the published review on every way out, including an exception from the reviewer, so a
    // later cancel() finds no finished review.
    struct Finished {
        WorkflowRunner& runner;
        ~Finished() {
            const std::lock_guard guard(runner.lock_);
            runner.reviewInProgress_.reset();
        }
    } finished{*this};
    // The first answer stands: the reviewer's own counts only when no cancel declined it first.
    request.answer(request.isAnswered() ? std::nullopt : reviewer.review(request));
    // Does not block, as an answer exists by now. It gives the one that stood: after a cancel
    // during review() this is empty, even if the reviewer approved.
    return request.wait();
}

void WorkflowRunner::cancel() {
    cancelled_.set();
    std::optional<ReviewRequest> review;
    {
        const std::lock_guard guard(lock_);
        // Copied out so that the review is answered after lock_ is released.
        review = reviewInProgress_;
        if (moveInProgress_) moveInProgress_->cancel();
    }
    if (review) review->answer(std::nullopt);
}

std::vector<WorkflowEvent> WorkflowRunner::events() const {
    const std::lock_guard guard(lock_);
    return log_;
}

std::vector<DeletionReport> WorkflowRunner::reports() const {
    const std::lock_guard guard(lock_);
    return reports_;
}

WorkflowOutcome WorkflowRunner::outcome(RunState& state, Ending ending) const {
    WorkflowOutcome result;
    {
        const std::lock_guard guard(lock_);
        result.events = log_;
        result.reports = reports_;
    }
    result.collected = std::move(state.collected);
    // After two moves and then a declined review, `reports` holds both while `report` stays empty;
    // after a cancel, `report` is the second.
    if (ending != Ending::declined && !result.reports.empty()) result.report = result.reports.back();
    result.cancelled = ending != Ending::completed;
    // A report step that ran before a cancel or a declined review does not count.
    result.wantsReport = ending == Ending::completed && state.reportRequested;
    return result;
}

void WorkflowRunner::note(int step, std::string message) {
    // Built before locking, so threads that need lock_ wait only for the push_back.
    WorkflowEvent event{DeletionReport::newId(), step, std::move(message), std::chrono::system_clock::now()};
    const std::lock_guard guard(lock_);
    log_.push_back(std::move(event));
}

} // namespace pelx
