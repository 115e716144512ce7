// Settling, off the main thread, the notes of ended sessions' moves that wait for their Trash.
#include "Model/AppModel.h"

namespace pelx {

void AppModel::settleWaitingNotes(std::set<std::string> givenUp) {
    if (!store_ || !storePath_) return;
    background(
        [store = store_.get(), path = *storePath_, places = placeSources(), givenUp = std::move(givenUp)] {
            return JournalRecovery::recover(*store, path, places, givenUp);
        },
        [this](const JournalRecovery::Outcome& outcome) {
            // What landed joins History as it lands.
            if (outcome.journals > 0) loadStoredHistory(true);
            if (waitingTrashes_ != outcome.waiting) {
                waitingTrashes_ = outcome.waiting;
                emit waitingTrashesChanged();
            }
            std::string message;
            for (const std::string& problem : outcome.problems)
                message += (message.empty() ? "" : " ") + problem;
            if (!outcome.waiting.empty())
                message += (message.empty() ? "" : " ") + JournalRecovery::waitingMessage(outcome.waiting);
            if (!message.empty()) {
                waitingMessage_ = message;
                setErrorMessage(std::move(message));
            } else if (waitingMessage_ && errorMessage_ == waitingMessage_) {
                setErrorMessage(std::nullopt);
            }
        });
}

void AppModel::stopWaitingFor(const std::string& trash) { settleWaitingNotes({trash}); }

} // namespace pelx
