#pragma once

#include <QDialog>

#include <string>

namespace pelx {

class AppModel;

/// The history screen's own sheet for one stored cleanup run: the cleanup results of that run
/// with "Close" over the top-trailing corner. "Close", the results' "Done", Escape and the
/// window's close button all close the sheet. Window-modal, opened with open(), deleted when
/// closed; the window's Quit works while it is open. Main thread.
class HistoryResultsSheet : public QDialog {
    Q_OBJECT
public:
    HistoryResultsSheet(AppModel& model, std::string reportID, QWidget* parent);
};

} // namespace pelx
