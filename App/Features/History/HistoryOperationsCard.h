#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "Persistence/ReportSummary.h"

namespace pelx {

class AppModel;
class ContentSlot;

/// The outcome counts of a cleanup run, in status order, joined by " · ": "3 moved to trash ·
/// 1 skipped" (in English the count and the status title in lower case; other languages write
/// the forms the count takes); empty for a run without records.
[[nodiscard]] std::string cleanupSummary(const ReportSummary& run);

/// The third card of the history screen: the 50 newest cleanup runs, each with its date, its
/// summary, the size it freed and a "Details" button that hands the run's id to `openReport`.
/// Built from the runs' summaries (`AppModel::runs`): listing them reads no record. While runs are
/// being read (`AppModel::readingRuns`) a busy bar stands above the list and no "none run" text
/// shows. Rebuilt when either changes. Main thread.
class HistoryOperationsCard : public QWidget {
    Q_OBJECT
public:
    HistoryOperationsCard(AppModel& model, std::function<void(const std::string& id)> openReport,
                          QWidget* parent = nullptr);

    /// The number of runs listed at most.
    static constexpr size_t listedRuns = 50;

private:
    void rebuild();
    [[nodiscard]] QWidget* row(const ReportSummary& run) const;

    AppModel& model_;
    std::function<void(const std::string& id)> openReport_;
    ContentSlot* rows_;
};

} // namespace pelx
