#pragma once

#include <QSplitter>

#include <optional>
#include <set>
#include <string>

#include "Reporting/Report.h"
#include "Reporting/ReportFormat.h"
#include "ScreenParts/ScreenContext.h"

class QListWidget;
class QTimer;

namespace pelx {

class ContentSlot;

/// The reports screen: the nine report kinds on the left (one always selected, unavailable ones
/// say what they need), and on the right the chosen report's Markdown preview with the format
/// picker, "Export…" through the model and, after an export, a button showing the exported file
/// in the file manager. The report is rebuilt from the model whenever what it reads changes; a
/// report that reads the scan tree is built in the background, a progress line showing meanwhile.
/// Starts at "overview" and PDF each time it is made. Main thread.
class ReportsScreen : public QSplitter {
    Q_OBJECT
public:
    explicit ReportsScreen(const ScreenContext& context, QWidget* parent = nullptr);

private:
    /// Rebuilds the list and the detail once the current event is handled, so a burst of model
    /// changes costs one rebuild.
    void scheduleRefresh();
    void refresh();
    void refreshKinds();
    void refreshDetail();
    void showReport(const std::optional<Report>& report);
    /// The detail while what it shows is read in the background.
    void showReading();
    [[nodiscard]] QWidget* header();

    AppModel& model_;
    FileActions files_;
    std::string selected_ = "overview";
    /// The runs whose records this screen asked for: each once, so that a run the history no
    /// longer holds is not read again at every refresh.
    std::set<std::string> asked_;
    ReportFormat format_ = ReportFormat::pdf;
    QListWidget* kinds_;
    ContentSlot* detail_;
    QTimer* refreshTimer_;
    /// Raised at each rebuild of the detail, so a report read in the background for an older
    /// one is dropped.
    int detailGeneration_ = 0;
};

} // namespace pelx
