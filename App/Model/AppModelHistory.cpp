// Listing the stored runs, reading a run's records when they are needed, and erasing the history.
#include "Model/AppModel.h"

#include <algorithm>

#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// How many stored reports are listed.
constexpr int64_t listedReports = 200;

/// A report read from the history with its summary, both made in the background.
struct ReadReport {
    DeletionReport report;
    ReportSummary summary;
};

/// What the background hands back to `loadOperations`.
struct StoredRuns {
    RunList summaries;
    std::vector<ReadReport> reread; ///< the stored copies of the held reports, when the stored copy wins
};

/// The stored lists other than the runs, as `readStoredLists` reads them.
struct StoredLists {
    WorkflowList workflows;
    TextList watched;
    FolderSampleMap samples;
};

/// What `eraseHistory` hands back: whether the history was erased, and its mark.
struct Erased {
    bool erased = false;
    std::optional<Date> mark;
};

} // namespace

void AppModel::loadOperations(bool storedWins) {
    HistoryStore* store = store_.get();
    std::vector<std::string> held;
    if (storedWins)
        for (const DeletionReport& report : operations_) held.push_back(report.id);
    countRunReading(1);
    background(
        [store, held = std::move(held)] {
            // Never at start: a long older history takes as long as decoding every report.
            RunList made;
            if (store->summariesMissing()) made = store->fillSummaries(listedReports);
            StoredRuns stored{store->summaries(listedReports), {}};
            // A history that cannot be written still lists its runs, from summaries made here.
            for (ReportSummary& summary : made)
                if (std::ranges::find(stored.summaries, summary.id, &ReportSummary::id) ==
                    stored.summaries.end())
                    stored.summaries.push_back(std::move(summary));
            std::ranges::stable_sort(stored.summaries, std::ranges::greater(), &ReportSummary::started);
            if (std::ssize(stored.summaries) > listedReports) stored.summaries.resize(listedReports);
            for (const std::string& id : held)
                if (std::optional<DeletionReport> report = store->report(id)) {
                    ReportSummary summary = ReportSummary::of(*report);
                    stored.reread.push_back({std::move(*report), std::move(summary)});
                }
            return stored;
        },
        [this, generation = historyGeneration_](StoredRuns stored) {
            // A list read before an erase is dropped; either way the reading ends after the runs
            // are listed, so that no moment shows an empty list as read.
            if (generation == historyGeneration_) {
                storedRuns_ = std::move(stored.summaries);
                // Replaced in place: a copy of the held reports would copy a long run's every
                // record on the main thread.
                bool reread = false;
                for (ReadReport& read : stored.reread)
                    if (const auto known =
                            std::ranges::find(operations_, read.report.id, &DeletionReport::id);
                        known != operations_.end()) {
                        heldSummaries_.insert_or_assign(read.report.id, std::move(read.summary));
                        // The copy it replaces is freed off this thread.
                        freeInBackground(std::exchange(*known, std::move(read.report)));
                        reread = true;
                    }
                if (reread) emit operationsChanged();
                listRuns();
            }
            noticeWriteRefusal();
            countRunReading(-1);
        });
}

void AppModel::listRuns() {
    RunList runs;
    runs.reserve(operations_.size() + storedRuns_.size());
    // Each held report's summary was made with it, off this thread.
    for (const DeletionReport& report : operations_) runs.push_back(heldSummaries_.at(report.id));
    for (const ReportSummary& summary : storedRuns_)
        if (std::ranges::find(operations_, summary.id, &DeletionReport::id) == operations_.end())
            runs.push_back(summary);
    std::ranges::stable_sort(runs, std::ranges::greater(), &ReportSummary::started);
    assignOnChange(runs_, std::move(runs), &AppModel::runsChanged);
}

void AppModel::noticeWriteRefusal() {
    if (OptionalText refusal = historyWriteRefusal(); refusal != toldRefusal_) {
        toldRefusal_ = std::move(refusal);
        emit historyWriteRefusalChanged();
    }
}

void AppModel::countRunReading(int change) {
    const bool before = readingRuns();
    runReadings_ += change;
    if (readingRuns() != before) emit readingRunsChanged();
}

void AppModel::readReport(const std::string& id) {
    if (!store_ || reportsReading_.contains(id) ||
        std::ranges::find(operations_, id, &DeletionReport::id) != operations_.end())
        return;
    reportsReading_.insert(id);
    background(
        [store = store_.get(), id] {
            std::optional<ReadReport> read;
            if (std::optional<DeletionReport> report = store->report(id)) {
                ReportSummary summary = ReportSummary::of(*report);
                read.emplace(std::move(*report), std::move(summary));
            }
            return read;
        },
        [this, id, generation = historyGeneration_](std::optional<ReadReport> read) {
            reportsReading_.erase(id);
            const bool held = std::ranges::find(operations_, id, &DeletionReport::id) != operations_.end();
            if (generation == historyGeneration_ && read && !held) {
                // Kept newest first, as `runs` lists them.
                const auto later = std::ranges::find_if(operations_, [&](const DeletionReport& other) {
                    return other.started < read->report.started;
                });
                heldSummaries_.insert_or_assign(id, std::move(read->summary));
                operations_.insert(later, std::move(read->report));
            } else if (read) {
                freeInBackground(std::move(read->report));
            }
            emit operationsChanged();
        });
}

void AppModel::readStoredLists() {
    afterWrites(
        [places = placeSources()](HistoryStore& store, bool) {
            StoredLists lists{storedWorkflows(store, places), store.watched(), {}};
            for (const std::string& path : lists.watched) lists.samples[path] = store.folderSamples(path);
            return lists;
        },
        [this, generation = historyGeneration_, workflows = workflows_,
         watched = watched_](StoredLists lists) {
            if (generation != historyGeneration_) return;
            // A list changed since it was asked for stands: the history takes the change after
            // this read.
            if (workflows_ == workflows) setWorkflows(std::move(lists.workflows));
            if (watched_ == watched) setWatched(std::move(lists.watched));
            for (auto& [path, samples] : lists.samples) setFolderSamplesEntry(path, std::move(samples));
        });
}

void AppModel::eraseHistory() {
    // A history that cannot be written keeps everything: emptying the lists would only hide it.
    if (const OptionalText refusal = historyWriteRefusal()) return setErrorMessage(refusal);
    // After the writes given before it: what still waits for the file, here, in another instance
    // or in a journal, was made before the erase's mark and never lands after it; what is given
    // after it lands after it.
    afterWrites(
        [at = stampChange()](HistoryStore& store, bool) {
            Erased erased{store.eraseAll(at), std::nullopt};
            if (erased.erased) erased.mark = store.erasedAt();
            return erased;
        },
        [this](const Erased& erased) {
            if (!erased.erased)
                return setErrorMessage(L("The history was not erased: the file is in use or the disk is "
                                         "full. Try again in a moment."));
            changeClock_->observe(erased.mark);
            if (journal_) journal_->discard();
            ++historyGeneration_;
            storedRuns_.clear();
            setOperations({});
            setSamples({});
            setFolderSamples({});
            refreshEnvironment();
        });
}

} // namespace pelx
