/*
 * Shows the model's applications as a filtered, sorted list beside a detail pane, and keeps the
 * list's selection and the model's selected application in step. Model signals lead to showList(),
 * showSelection() and showDetail(), which only read the lists and the selection; a click goes the
 * other way, through takeSelection() into the model, whose signal then updates the pane. The
 * `showing_` flag separates the two directions, so that changes made by the code are not taken for
 * clicks.
 */
#include "Features/Applications/InstalledAppsTab.h"

#include <QListView>
#include <QSplitter>
#include <QStackedLayout>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/EmptyState.h"
#include "Features/Applications/AppDetail.h"
#include "Features/Applications/AppListModel.h"
#include "Features/Applications/AppListOrder.h"
#include "Features/Applications/AppRowDelegate.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Platform/AppIcons.h"
#include "ScreenParts/ContentSlot.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int listMinimum = 280;
constexpr int listIdeal = 340;
constexpr int listMaximum = 440;
constexpr int detailMinimum = 420;
// One repaint every 50 ms gives the spinners 20 steps a second.
constexpr int spinMilliseconds = 50;

} // namespace

InstalledAppsTab::InstalledAppsTab(const ScreenContext& context, QWidget* parent)
    : QWidget(parent), context_(context), pages_(new QStackedLayout(this)),
      split_(new QSplitter(Qt::Horizontal)), list_(new QListView), rows_(new AppListModel(this)),
      detail_(new ContentSlot) {
    list_->setObjectName(QStringLiteral("apps.list"));
    list_->setAccessibleName(qt(L("Installed Applications")));
    list_->setModel(rows_);
    list_->setItemDelegate(new AppRowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view may take the size of one row for all of them, so the delegate has to give every row
    // the same size.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMinimumWidth(listMinimum);
    list_->setMaximumWidth(listMaximum);
    detail_->setMinimumWidth(detailMinimum);
    split_->addWidget(list_);
    split_->addWidget(detail_);
    split_->setStretchFactor(1, 1);
    split_->setChildrenCollapsible(false);
    // 340 and 680 act as a ratio of one to two: the splitter scales them to its real width, within
    // the minimum and maximum widths set above.
    split_->setSizes({listIdeal, 2 * listIdeal});
    pages_->addWidget(split_);
    noApplications_ = new EmptyState(
        "square.grid.2x2", qt(L("No applications found")),
        qt(L("Pelx Clean lists the applications of the desktop's application folders, Flatpaks, Snaps, "
             "AppImages in ~/Applications and ~/.local/bin, and application bundles. None was found on this "
             "computer.")));
    noApplications_->setObjectName(QStringLiteral("apps.none"));
    pages_->addWidget(noApplications_);

    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &InstalledAppsTab::takeSelection);
    AppModel& model = context_.model;
    connect(&model, &AppModel::appsChanged, this, &InstalledAppsTab::showList);
    connect(&model, &AppModel::appsPhaseChanged, this, &InstalledAppsTab::showList);
    connect(&model, &AppModel::selectedAppChanged, this, [this] {
        showSelection();
        showDetail();
    });
    connect(&model, &AppModel::associatedChanged, this, &InstalledAppsTab::showDetail);
    // The rows are painted on the viewport, so that is the widget to update; updating the list
    // itself would not redraw them.
    connect(&Appearance::shared(), &Appearance::changed, list_->viewport(), qOverload<>(&QWidget::update));
    connect(&AppIcons::shared(), &AppIcons::loaded, list_->viewport(), qOverload<>(&QWidget::update));
    spin_.setInterval(spinMilliseconds);
    connect(&spin_, &QTimer::timeout, list_->viewport(), qOverload<>(&QWidget::update));
    showList();
}

void InstalledAppsTab::setSearch(const QString& search) {
    if (search == search_) return;
    search_ = search;
    showList();
}

void InstalledAppsTab::setSortBySize(bool bySize) {
    if (bySize == sortBySize_) return;
    sortBySize_ = bySize;
    showList();
}

void InstalledAppsTab::showList() {
    const AppModel& model = context_.model;
    // An empty list proves nothing until the listing is done, so the split view stays up while it
    // runs.
    const bool none = model.appsPhase() == TaskPhase::done() && model.apps().empty();
    pages_->setCurrentWidget(none ? noApplications_ : static_cast<QWidget*>(split_));
    // Replacing the rows can take the selected one away. With the flag set, takeSelection()
    // ignores that, so an application hidden by the filter stays selected in the model and
    // showSelection() highlights it again once its row returns.
    showing_ = true;
    rows_->setApps(AppListOrder::shown(model.apps(), search_, sortBySize_));
    showing_ = false;
    // The timer runs only while some row is being measured, so an idle list is not repainted 20
    // times a second.
    if (rows_->measuring())
        spin_.start();
    else
        spin_.stop();
    showSelection();
    showDetail();
}

void InstalledAppsTab::showSelection() {
    const std::optional<std::string>& selected = context_.model.selectedApp();
    const QModelIndex index = selected ? rows_->indexOf(*selected) : QModelIndex();
    QItemSelectionModel& selection = *list_->selectionModel();
    // Nothing to do when the right row is already selected, or when there is no row to select and
    // the list has no selection.
    if (index.isValid() ? selection.isSelected(index) : !selection.hasSelection()) return;
    // Without the flag, clearing the highlight of a filtered-out application would come back
    // through takeSelection() and deselect it in the model.
    showing_ = true;
    if (index.isValid())
        selection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        selection.clear();
    showing_ = false;
}

void InstalledAppsTab::takeSelection() {
    if (showing_) return;
    const QModelIndexList chosen = list_->selectionModel()->selectedIndexes();
    context_.model.setSelectedApp(chosen.isEmpty() ? std::nullopt
                                                   : std::optional(rows_->app(chosen.first().row()).path));
}

void InstalledAppsTab::showDetail() {
    AppModel& model = context_.model;
    const std::optional<InstalledApp> app = AppListOrder::selected(model.apps(), model.selectedApp());
    if (!app) {
        // On the first call `detailApp_` is absent too, so the check for missing content is what
        // puts the placeholder into the still empty pane. Later calls without an application keep
        // the placeholder that is there.
        if (detailApp_ || detail_->content() == nullptr)
            detail_->setContent(new EmptyState(
                "square.grid.2x2", qt(L("Choose an application")),
                qt(L("Pelx Clean shows its size, who signed it, and the files in your Library that carry its "
                     "identifier. Your documents are never part of an uninstall."))));
        detailApp_.reset();
        detailFiles_.reset();
        filesAskedFor_.reset();
        return;
    }
    // Each application's files are asked for once while the pane shows it; the model keeps them.
    if (filesAskedFor_ != app->path) {
        // Recorded before the call: if the model announces a change while it runs, showDetail() is
        // entered again and must not ask a second time.
        filesAskedFor_ = app->path;
        model.loadAssociated(*app);
    }
    // Absent means that the model has no entry for this application yet; an empty vector means
    // that it has one without files. AppDetail is given the difference.
    std::optional<std::vector<AssociatedFile>> files;
    if (const auto entry = model.associated().find(app->path); entry != model.associated().end())
        files = entry->second;
    // Rebuilds the pane only when its input changed. For a newly chosen application it is first
    // built without files; when their entry arrives, `files` differs and it is built again; a
    // later signal about another application's files changes neither value and ends here.
    if (detailApp_ == app && detailFiles_ == files) return;
    detailApp_ = app;
    detailFiles_ = files;
    detail_->setContent(new AppDetail(context_, *app, files));
}

} // namespace pelx
