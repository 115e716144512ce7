#pragma once

#include <QSplitter>

#include <string>

#include "Reporting/ReportFormat.h"
#include "ScreenParts/ScreenContext.h"

class QListWidget;
class QTimer;

namespace pelx {

class ContentSlot;

/// The reports screen: the nine report kinds on the left (one always selected, unavailable ones
/// say what they need), and on the right the chosen report's Markdown preview with the format
/// picker, "Export…" through the model and, after an export, a button showing the exported file
/// in the file manager. The report is rebuilt from the model whenever what it reads changes.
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
    [[nodiscard]] QWidget* header();

    AppModel& model_;
    FileActions files_;
    std::string selected_ = "overview";
    ReportFormat format_ = ReportFormat::pdf;
    QListWidget* kinds_;
    ContentSlot* detail_;
    QTimer* refreshTimer_;
};

} // namespace pelx
