#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "SafeDeletion/DeletionReport.h"

class QListView;
class QPushButton;
class QVBoxLayout;

namespace pelx {

class AppModel;
class CleanupResultsListModel;

/// The outcome of one cleanup run, found by its report id in the model (the copy in `operations`
/// first, else the last report when it has that id; a run the model does not hold has its records
/// read, a bar showing meanwhile; else an empty state): a tile
/// per status that has records, the Trash banner with "Show Trash", the free space before and
/// after, one row per record with "Put Back" where the item can still come back, "Export
/// Report" in the four formats, and "Done" ("results.done"), which clears the model's
/// `showResults`. Follows the model, so a put-back shows at once. The content of a sheet: the
/// main window's results sheet and the history screen's each host one. Main thread.
class CleanupResultsSheet : public QWidget {
    Q_OBJECT
public:
    CleanupResultsSheet(std::string reportId, AppModel& model, QWidget* parent = nullptr);

    /// Shows the report of another id.
    void setReportId(std::string reportId);
    [[nodiscard]] const std::string& reportId() const { return reportId_; }
    [[nodiscard]] QPushButton* doneButton() const { return done_; }

private:
    void rebuild();
    QWidget* makeHeader(const DeletionReport& report);
    void putBack(int row);

    AppModel& model_;
    std::string reportId_;
    std::optional<DeletionReport> report_;
    bool reading_ = false; ///< the records of the run are being read
    bool asked_ = false;   ///< the model was asked for them

    QVBoxLayout* stack_;
    QWidget* header_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* body_;
    CleanupResultsListModel* rows_;
    QListView* list_;
    QPushButton* export_;
    QPushButton* done_;
};

} // namespace pelx
