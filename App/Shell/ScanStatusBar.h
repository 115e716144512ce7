#pragma once

#include <QWidget>

class QPushButton;

namespace pelx {

class AppModel;
class TextLabel;
class TextLine;

/// The bar above every screen that follows the model's scan: hidden while no scan runs; while
/// one runs, a spinner, "Scanning…" (or "Scan paused") over the counters and the folder being
/// read, a "Pause"/"Resume" button and "Cancel" ("scan.cancel"); after a failure, the failure's
/// message in a notice whose "Dismiss" returns the model to the earlier scan (or to idle).
/// It only reads the model and calls its operations; "Cancel" only asks the scanner to stop,
/// and the model moves the phase on when the scan returns. Main thread.
class ScanStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit ScanStatusBar(AppModel& model, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showPhase();
    void showPaused();
    void showProgress();

    AppModel& model_;
    QWidget* running_;
    TextLabel* title_;
    TextLine* counters_;
    QPushButton* pause_;
    QWidget* failure_ = nullptr;
};

} // namespace pelx
