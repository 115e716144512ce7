// Listing the stored reports and erasing the recorded history.
#include "Model/AppModel.h"

#include <algorithm>

#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// How many stored reports are listed.
constexpr int64_t listedReports = 200;

} // namespace

void AppModel::loadOperations(bool storedWins) {
    HistoryStore* store = store_.get();
    background(
        [store, fill = !store->writeRefusal()] {
            // Never at start: a long older history takes as long as decoding every report.
            if (fill && store->summariesMissing()) (void)store->fillSummaries();
            return store->operations(listedReports);
        },
        [this, generation = historyGeneration_, storedWins](ReportList stored) {
            if (generation != historyGeneration_) return;
            ReportList listed = operations_;
            for (DeletionReport& report : stored)
                if (const auto known = std::ranges::find(listed, report.id, &DeletionReport::id);
                    known == listed.end())
                    listed.push_back(std::move(report));
                else if (storedWins)
                    *known = std::move(report);
            setOperations(std::move(listed));
        });
}

void AppModel::eraseHistory() {
    // A history that cannot be written keeps everything: emptying the lists would only hide it.
    if (const OptionalText refusal = historyWriteRefusal()) return setErrorMessage(refusal);
    if (store_) {
        // What still waits for the file, here, in another instance or in a journal, was made
        // before the erase's mark and never lands after it.
        if (!store_->eraseAll(stampChange()))
            return setErrorMessage(L("The history was not erased: the file is in use or the disk is full. "
                                     "Try again in a moment."));
        changeClock_->observe(store_->erasedAt());
    }
    if (journal_) journal_->discard();
    ++historyGeneration_;
    setOperations({});
    setSamples({});
    setFolderSamples({});
    refreshEnvironment();
}

} // namespace pelx
