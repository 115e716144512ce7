#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace pelx {

class AppModel;

/// What covers the whole main window while a cleanup runs: black at 25% over everything (menu
/// bar, sidebar, screen and bars), and in the centre a panel with "Cleaning…", the progress of
/// the model's `cleanupDone` over `cleanupTotal` (never a total below 1), "%d of %d items" and
/// "Stop", which asks the running engine to stop before its next item. It shows itself while
/// the model's `cleaning` is set and follows the size of its window. Clicks on the covered
/// window go nowhere; the keyboard focus moves to the overlay while it shows. Main thread.
class CleaningOverlay : public QWidget {
    Q_OBJECT
public:
    CleaningOverlay(AppModel& model, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void showProgress();

    AppModel& model_;
    QWidget* panel_;
    QProgressBar* bar_;
    QLabel* count_;
};

} // namespace pelx
