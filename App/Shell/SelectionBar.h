#pragma once

#include <QWidget>

class QAction;
class QPushButton;

namespace pelx {

class AppModel;
class TextLabel;
class TextLine;

/// The bar below every screen that sums up the cleanup selection: hidden while the selection is
/// empty; otherwise the number of items of the plan built from it (a folder and a file inside
/// it count once), its size on disk and estimated recoverable space, "Clear" (empties the
/// selection at once) and the prominent "Review…" ("selection.review"), which triggers the
/// window's review command so the shortcut and its enablement are declared once. The summary is
/// rebuilt once per turn of the event loop however many changes the selection had. Main thread.
class SelectionBar : public QWidget {
    Q_OBJECT
public:
    SelectionBar(AppModel& model, QAction& review, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleSummary();
    void showSummary();

    AppModel& model_;
    TextLabel* title_;
    TextLine* detail_;
    QPushButton* review_;
    bool summaryPending_ = false;
};

} // namespace pelx
