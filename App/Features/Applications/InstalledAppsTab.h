#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "Applications/AssociatedFile.h"
#include "Applications/InstalledApp.h"
#include "ScreenParts/ScreenContext.h"

class QListView;
class QStackedLayout;
class QSplitter;

namespace pelx {

class AppListModel;
class ContentSlot;

/// The "Installed Applications" tab: the filtered, ordered list of the model's applications
/// ("apps.list"), whose single selection is the model's selected application, beside the
/// detail pane of that application ("Choose an application" while none of the listed
/// applications is selected). A selection the filter hides stays in the detail pane. Once the
/// application folders were listed and hold no application, the whole tab says so. Main
/// thread.
class InstalledAppsTab : public QWidget {
    Q_OBJECT
public:
    explicit InstalledAppsTab(const ScreenContext& context, QWidget* parent = nullptr);

    /// The filter typed into the search field, exactly as typed.
    void setSearch(const QString& search);
    /// Largest first, else by name.
    void setSortBySize(bool bySize);

private:
    void showList();
    void showSelection();
    void showDetail();
    void takeSelection();

    ScreenContext context_;
    QString search_;
    bool sortBySize_ = true;
    QStackedLayout* pages_;
    QSplitter* split_;
    QWidget* noApplications_;
    QListView* list_;
    AppListModel* rows_;
    ContentSlot* detail_;
    /// What the detail pane was built from; absent while it shows "Choose an application".
    std::optional<InstalledApp> detailApp_;
    std::optional<std::vector<AssociatedFile>> detailFiles_;
    /// The application whose files were asked for since the pane last showed one.
    std::optional<std::string> filesAskedFor_;
    /// Set while the list is filled from the model, whose selection it must not change.
    bool showing_ = false;
    /// Turns the spinners of the rows still measured.
    QTimer spin_;
};

} // namespace pelx
