#pragma once

#include <QWidget>

#include "ScreenParts/ScreenContext.h"

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;
class QToolButton;

namespace pelx {

class MapCanvas;
class NodeListModel;

/// The storage map section: before a scan an empty state that scans the home folder; after
/// one, a header (breadcrumbs from the root to the focus, the name search, the size kind, the
/// enclosing-folder, reset-zoom and list buttons), the map beside the side list of the focus's
/// children or of the search matches, and the footer. Focus and selection are the model's; the
/// search, the list's visibility and the map's zoom are this screen's and start afresh with it.
/// Main thread.
class StorageMapScreen : public QWidget {
    Q_OBJECT
public:
    StorageMapScreen(const ScreenContext& context, QWidget* parent = nullptr);

private:
    QWidget* buildHeader();
    QWidget* buildSideList(const FileActions& files);
    void showScanOrEmpty();
    void rebuildTrail();
    void rebuildList();
    void showSelectionInList();
    void listSelectionChanged();
    void showListMenu(const QPoint& at, const FileActions& files);
    [[nodiscard]] QString query() const;

    AppModel& model_;
    QStackedLayout* pages_;
    MapCanvas* canvas_;
    QHBoxLayout* trail_;
    QLineEdit* search_;
    QButtonGroup* sizeKinds_;
    QToolButton* enclosing_;
    QToolButton* resetZoom_;
    QWidget* listPane_;
    QLabel* listHeader_;
    QListView* list_;
    NodeListModel* rows_;
};

} // namespace pelx
