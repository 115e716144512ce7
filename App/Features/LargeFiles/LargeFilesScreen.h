#pragma once

#include <QWidget>

#include "Features/LargeFiles/LargeFilesQuery.h"
#include "ScreenParts/ScreenContext.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QListView;
class QStackedLayout;

namespace pelx {

class LastOpenedDates;
class NodeListModel;

/// The large-files section: before a scan an empty state that scans the home folder; after
/// one, the filter bar (files or folders, minimum size, age, type, name, package contents), the
/// largest items passing the filters with their dates and sizes, and a note on what "not
/// modified" means while an age filter applies. Rows tick into the cleanup selection and show
/// their item in the storage map. The filters and the last-opened dates found are this
/// screen's and start afresh with it. Main thread.
class LargeFilesScreen : public QWidget {
    Q_OBJECT
public:
    LargeFilesScreen(const ScreenContext& context, QWidget* parent = nullptr);

    [[nodiscard]] const LargeFilesQuery& query() const { return query_; }

private:
    QWidget* buildFilterBar();
    void setQuery(const LargeFilesQuery& query);
    void rebuild();
    void showMenu(const QPoint& at, const FileActions& files);
    void showInMap(int32_t node);

    AppModel& model_;
    LargeFilesQuery query_;
    LastOpenedDates* lastOpened_;
    QStackedLayout* pages_;
    QStackedLayout* results_;
    QList<QWidget*> fileFilters_;
    QLabel* threshold_;
    QLabel* header_;
    QListView* list_;
    NodeListModel* rows_;
    QWidget* ageNote_;
};

} // namespace pelx
