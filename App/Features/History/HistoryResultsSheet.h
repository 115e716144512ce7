#pragma once

#include <QDialog>

#include <string>

namespace pelx {

class AppModel;
class ContentSlot;

/// The history screen's own sheet for one stored cleanup run: its title, one tile per outcome,
/// one line per item and "Done", with "Close" over the top-trailing corner. The run is looked up
/// by id in the stored runs, else the last run. Both buttons, Escape and the window's close
/// button close the sheet; nothing here writes to the model. Window-modal, opened with open().
/// Main thread.
class HistoryResultsSheet : public QDialog {
    Q_OBJECT
public:
    HistoryResultsSheet(AppModel& model, std::string reportID, QWidget* parent);

private:
    void rebuild();

    AppModel& model_;
    std::string reportID_;
    ContentSlot* body_;
};

} // namespace pelx
