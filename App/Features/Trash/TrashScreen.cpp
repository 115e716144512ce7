/*
 * Builds the Trash screen once and then updates its changing parts from the model. The constructor
 * lays out the header, the notice and a stack of two pages, the list and the empty state. The
 * model's two Trash signals both lead to refresh, which reads the list and the phase anew and
 * keeps no copy of them outside the row model. User actions go the other way, as calls on the
 * model.
 */
#include "Features/Trash/TrashScreen.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

#include "CleanupPlanner/Permissions.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/Divider.h"
#include "DesignSystem/Components/EmptyState.h"
#include "DesignSystem/Components/FileMenu.h"
#include "DesignSystem/Components/InfoBanner.h"
#include "DesignSystem/Components/SectionTitle.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "Features/Trash/TrashListModel.h"
#include "Features/Trash/TrashRowDelegate.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

// False for an empty list, so the notice stays hidden while no locations are known.
bool anyUnreadable(const TrashList& locations) {
    return std::ranges::any_of(locations, [](const TrashLocation& l) { return !l.accessible; });
}

} // namespace

// The items are copied, so the result stays valid when the model replaces its list.
std::vector<TrashItem> TrashScreen::items(const std::vector<TrashLocation>& locations) {
    std::vector<TrashItem> all;
    for (const TrashLocation& location : locations)
        all.insert(all.end(), location.items.begin(), location.items.end());
    return all;
}

TrashScreen::TrashScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent), model_(context.model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new SectionTitle(qt(L("Trash")),
                                    qt(L("Items in the Trash still occupy disk space. Emptying is permanent: "
                                         "afterwards they can only come back from a backup.")),
                                    header),
                   1, Qt::AlignTop);
    busy_ = new QProgressBar(header);
    // A minimum and maximum of 0 make Qt show a moving busy indicator instead of a share done.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedWidth(60);
    row->addWidget(busy_, 0, Qt::AlignTop);
    auto* totals = new QVBoxLayout;
    totals->setSpacing(2);
    total_ = new TextLabel({}, textFont(TextStyle::title3, QFont::DemiBold, true), std::nullopt, header);
    total_->setAlignment(Qt::AlignRight);
    count_ = new TextLabel({}, textFont(TextStyle::caption), Token::textSecondary, header);
    count_->setAlignment(Qt::AlignRight);
    totals->addWidget(total_);
    totals->addWidget(count_);
    row->addLayout(totals);
    auto* measure = new QToolButton(header);
    measure->setIcon(Symbols::icon("arrow.clockwise", tokenColor(Token::accent), 16));
    measure->setAutoRaise(true);
    measure->setAccessibleName(qt(L("Measure again")));
    connect(measure, &QToolButton::clicked, this, [this] { model_.loadTrash(true); });
    row->addWidget(measure, 0, Qt::AlignTop);
    empty_ = new QPushButton(qt(L("Empty Trash…")), header);
    empty_->setObjectName("trash.empty");
    empty_->setAutoDefault(false);
    // The items are gathered at the click, from the model and not from the rows on screen, so the
    // request covers what the model holds at that moment.
    connect(empty_, &QPushButton::clicked, this, [this] { model_.reviewEmptyTrash(items(model_.trash())); });
    row->addWidget(empty_, 0, Qt::AlignTop);
    column->addWidget(header);
    column->addWidget(makeDivider());

    // On Linux the link opens the application's own page on read permissions.
    notice_ = new QWidget(this);
    auto* noticeMargin = new QHBoxLayout(notice_);
    noticeMargin->setContentsMargins(12, 12, 12, 12);
    noticeMargin->addWidget(new InfoBanner(
        "lock",
        qt(L("macOS did not allow reading the Trash. Grant Full Disk Access to Pelx Clean to see its "
             "content, or "
             "empty it from Finder.")),
        qt(L("Open Settings")),
        [] {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(Permissions::fullDiskAccessSettingsURL())));
        },
        notice_));
    column->addWidget(notice_);

    auto* host = new QWidget(this);
    content_ = new QStackedLayout(host);
    // A Qt view owns neither its model nor its delegate, so both get a parent that frees them:
    // this screen for the model, the list for the delegate.
    rows_ = new TrashListModel(this);
    list_ = new QListView(host);
    list_->setObjectName("trash.list");
    list_->setModel(rows_);
    list_->setItemDelegate(new TrashRowDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The file actions are captured by value, because context is a reference that may be gone when
    // a menu is asked for after construction.
    connect(list_, &QListView::customContextMenuRequested, this,
            [this, files = context.files](const QPoint& at) { showMenu(at, files); });
    content_->addWidget(list_);
    emptyState_ = new QWidget(host);
    (new QVBoxLayout(emptyState_))->setContentsMargins(0, 0, 0, 0);
    content_->addWidget(emptyState_);
    column->addWidget(host, 1);

    connect(&model_, &AppModel::trashChanged, this, &TrashScreen::refresh);
    connect(&model_, &AppModel::trashPhaseChanged, this, &TrashScreen::refresh);
    // Reads and sets nearly every widget member, so it can run only after all of them are created.
    // The signals are connected before loadTrash, so that a change it causes reaches this screen.
    refresh();
    model_.loadTrash(true);
}

// Brings the whole screen in line with the model, whichever signal came. It does not depend on
// what changed, so the order in which the list and the phase arrive does not matter.
void TrashScreen::refresh() {
    const TrashList& locations = model_.trash();
    const std::vector<TrashItem> all = items(locations);
    int64_t total = 0;
    for (const TrashLocation& location : locations) total += location.allocated();
    busy_->setVisible(model_.trashPhase().isRunning());
    total_->setText(qt(ByteFormat::string(total)));
    count_->setText(qt(Ln("%@ items", static_cast<int64_t>(all.size()),
                          ByteFormat::count(static_cast<int64_t>(all.size())))));
    empty_->setEnabled(!all.empty());
    const bool unreadable = anyUnreadable(locations);
    // Independent of the list below: with one readable volume that has items and one unreadable,
    // both the notice and the rows are shown.
    notice_->setVisible(unreadable);
    // This resets the row model on each refresh, even when only the phase changed. The view loses
    // its selection, and item pointers taken from rows_ before this are invalid.
    rows_->setLocations(locations);

    // An empty list alone is not enough: until the phase is done, the items may simply not be
    // known yet, so the list page stays in front with no rows.
    const bool showEmpty = all.empty() && model_.trashPhase() == TaskPhase::done();
    if (showEmpty) {
        // Rebuilt so the title follows the readability of the locations.
        QLayout* layout = emptyState_->layout();
        // takeAt(0) hands over the layout item, and the rest move up, so index 0 is right until it
        // returns null. A layout item does not own its widget, so the two are deleted separately.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        layout->addWidget(new EmptyState(
            "trash", unreadable ? qt(L("Trash content unknown")) : qt(L("The Trash is empty")),
            qt(L("Items you clean with Pelx Clean arrive here first, so you can put them back.")),
            std::nullopt, {}, emptyState_));
    }
    content_->setCurrentWidget(showEmpty ? emptyState_ : static_cast<QWidget*>(list_));
}

// The point is in the viewport's coordinates, as Qt sends it for scrolling views. That is why it
// goes to indexAt unchanged and is mapped to the screen through the viewport.
void TrashScreen::showMenu(const QPoint& at, const FileActions& files) {
    const QModelIndex index = list_->indexAt(at);
    if (!index.isValid()) return;
    const TrashItem* item = rows_->item(index.row());
    // A header row has no item and so gets no menu, just like the empty area below the rows.
    if (item == nullptr) return;
    auto* menu = new QMenu(list_);
    // popup() returns at once, so the menu must outlive this method; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FileMenu::addItems(*menu, item->path, files);
    // The item is copied into the action. A refresh while the menu is open replaces the rows, and
    // the pointer would then lead to freed memory.
    connect(menu->addAction(qt(L("Delete Permanently…"))), &QAction::triggered, this,
            [this, one = *item] { model_.reviewEmptyTrash({one}); });
    menu->popup(list_->viewport()->mapToGlobal(at));
}

} // namespace pelx
