#pragma once

#include <QWidget>

#include <vector>

#include "CleanupPlanner/TrashLocation.h"
#include "ScreenParts/ScreenContext.h"

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace pelx {

class TrashListModel;

/// The Trash section: what the Trash folders of every volume hold and how much space that
/// takes, with the only permanent deletion of the application, "Empty Trash…" for everything
/// listed and "Delete Permanently…" for one item. Both only open the model's permanent-deletion
/// preview; nothing is deleted here. A Trash that could not be read is said so. The Trash is
/// measured again each time the screen is built. Main thread.
class TrashScreen : public QWidget {
    Q_OBJECT
public:
    TrashScreen(const ScreenContext& context, QWidget* parent = nullptr);

    /// The items of every location, in location order, then item order.
    [[nodiscard]] static std::vector<TrashItem> items(const std::vector<TrashLocation>& locations);

private:
    void refresh();
    void showMenu(const QPoint& at, const FileActions& files);

    AppModel& model_;
    QProgressBar* busy_;
    QLabel* total_;
    QLabel* count_;
    QPushButton* empty_;
    QWidget* notice_;
    QStackedLayout* content_;
    QWidget* emptyState_;
    QListView* list_;
    TrashListModel* rows_;
};

} // namespace pelx
