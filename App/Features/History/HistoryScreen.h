#pragma once

#include "ScreenParts/ScreenColumn.h"

namespace pelx {

class AppModel;
struct DeletionReport;

/// The storage history screen: a notice when the history cannot be written, the used-space card,
/// the watched-folders card and the cleanup-history card, whose "Details" opens a run in the screen's own
/// results sheet. Showing it refreshes the environment in the background, which may record a sample. Main
/// thread.
class HistoryScreen : public ScreenColumn {
    Q_OBJECT
public:
    explicit HistoryScreen(AppModel& model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openReport(const DeletionReport& report);

    AppModel& model_;
};

} // namespace pelx
