// Settling, off the main thread, the notes of ended sessions' moves that wait for their Trash, again
// whenever a disk is mounted while they wait, and reading again what they landed.
#include "Model/AppModel.h"

#include <algorithm>
#include <utility>

namespace pelx {

void AppModel::settleWaitingNotes(std::set<std::string> givenUp, bool quietly) {
    if (!store_ || !storePath_) return;
    if (!quietly) sayUnchanged_ = true;
    // The journals a landing holds are passed over: a settle asked meanwhile runs after it.
    if (settling_ || landingJournals_) {
        if (!settleAgain_) settleAgain_.emplace();
        settleAgain_->merge(givenUp);
        return;
    }
    settling_ = true;
    background(
        [store = store_.get(), path = *storePath_, places = placeSources(), givenUp = std::move(givenUp)] {
            return JournalRecovery::recover(*store, path, places, givenUp);
        },
        [this](const JournalRecovery::Outcome& outcome) {
            settling_ = false;
            // Each warning once, however many settlings found it.
            for (const std::string& problem : outcome.problems)
                if (std::ranges::find(unsaidProblems_, problem) == unsaidProblems_.end())
                    unsaidProblems_.push_back(problem);
            if (settleAgain_) {
                // Its outcome, not this one's, says what still waits; this one's warnings go with it.
                if (outcome.landed > 0) reloadLanded();
                std::set<std::string> givenUp = std::move(*settleAgain_);
                settleAgain_.reset();
                // Quietly unless one asked meanwhile was not (`sayUnchanged_` holds that): a
                // change of mounts told while this ran leaves a dismissed alert dismissed.
                return settleWaitingNotes(std::move(givenUp), true);
            }
            // What landed joins History as it lands.
            if (outcome.landed > 0) reloadLanded();
            watchMounts(!outcome.waiting.empty() || outcome.quietlyWaiting > 0);
            const bool sayUnchanged = std::exchange(sayUnchanged_, false);
            if (waitingTrashes_ != outcome.waiting) {
                waitingTrashes_ = outcome.waiting;
                emit waitingTrashesChanged();
            }
            std::string message;
            for (const std::string& problem : std::exchange(unsaidProblems_, {}))
                message += (message.empty() ? "" : " ") + problem;
            if (!outcome.waiting.empty())
                message += (message.empty() ? "" : " ") + JournalRecovery::waitingMessage(outcome.waiting);
            // A change of mounts that settled nothing leaves the alert as the user left it (the
            // notes that still wait are carried to a new journal each time: that lands nothing).
            if (!sayUnchanged && outcome.landed == 0 && message == waitingMessage_) return;
            if (!message.empty()) {
                waitingMessage_ = message;
                setErrorMessage(std::move(message));
            } else if (waitingMessage_ && errorMessage_ == waitingMessage_) {
                setErrorMessage(std::nullopt);
            }
        });
}

void AppModel::stopWaitingFor(const std::string& trash) { settleWaitingNotes({trash}); }

void AppModel::watchMounts(bool wanted) {
    if (!wanted) {
        mountWatch_.reset();
        return;
    }
    if (mountWatch_) return;
    // The table the settle reads: a disk it waits for shows there once mounted.
    mountWatch_ = std::make_unique<MountWatch>(services_.volumeSources.procRoot, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (mountWatch_) settleWaitingNotes({}, true);
            },
            Qt::QueuedConnection);
    });
}

void AppModel::reloadLanded() {
    loadOperations(true);
    readStoredLists();
}

} // namespace pelx
