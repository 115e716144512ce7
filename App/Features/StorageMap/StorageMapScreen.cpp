/*
 * Builds the widgets once and then follows the model through its signals. Clicks on crumbs,
 * buttons and rows go to the model, the stored settings or the canvas; the change signals that
 * come back rebuild the trail and the list in full from the current scan, focus, query and
 * settings. Selection runs both ways between list and model, with the list's signals blocked on
 * the way in so that it cannot echo. The canvas must exist before the header and the footer, which
 * use it.
 */
#include "Features/StorageMap/StorageMapScreen.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedLayout>
#include <QToolButton>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/EmptyState.h"
#include "DesignSystem/Components/FileMenu.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "Features/StorageMap/MapCanvas.h"
#include "Features/StorageMap/MapFooter.h"
#include "Features/StorageMap/SideListContent.h"
#include "Features/StorageMap/SideListDelegate.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Model/StoredSettings.h"
#include "ScreenParts/Rows/NodeListModel.h"
#include "ScreenParts/Rows/NodeListView.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

constexpr int symbolSide = 16;

// The button shows no text, so the help string also serves as its accessible name. The icon's
// colour is resolved here, when the button is made.
QToolButton* symbolButton(const char* symbol, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol, tokenColor(Token::accent), symbolSide));
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

/// A thin line between the screen's bands.
QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget does not paint its Window colour by itself; without this the line would be
    // invisible.
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, tokenColor(Token::hairline));
    line->setPalette(colours);
    return line;
}

} // namespace

StorageMapScreen::StorageMapScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent), model_(context.model) {
    // Page 0 is the empty state and page 1 the content. showScanOrEmpty picks by these indices, so
    // the order of the two addWidget calls matters.
    pages_ = new QStackedLayout(this);
    pages_->addWidget(new EmptyState(
        "square.grid.3x3.square", qt(L("No scan yet")),
        qt(L(
            "Scan a folder or a volume to see where the space goes. Every block of the map is a real file or "
            "folder, sized by its measured size.")),
        qt(L("Scan Home Folder")), [this] { model_.startScan(model_.home()); }, this));

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Made before buildHeader, which connects the reset-zoom button to it, and later placed in the
    // splitter.
    canvas_ = new MapCanvas(model_, context.files, content);
    column->addWidget(buildHeader());
    column->addWidget(divider(content));
    auto* split = new QSplitter(Qt::Horizontal, content);
    split->setChildrenCollapsible(false);
    split->addWidget(canvas_);
    split->addWidget(buildSideList(context.files));
    // The map takes the extra width when the window grows; the list keeps its size until the user
    // drags the handle.
    split->setStretchFactor(0, 1);
    split->setSizes({800, 320});
    column->addWidget(split, 1);
    column->addWidget(new MapFooter(model_, *canvas_, content));
    pages_->addWidget(content);

    // A new scan can change everything shown: which page is up, the names in the trail and the
    // node indices in the list. The indices held by the old crumbs and rows belong to the previous
    // tree.
    connect(&model_, &AppModel::scanChanged, this, [this] {
        showScanOrEmpty();
        rebuildTrail();
        rebuildList();
    });
    // The scan is still there, so the page stays, but names, sizes and removed nodes may differ.
    connect(&model_, &AppModel::treeVersionChanged, this, [this] {
        rebuildTrail();
        rebuildList();
    });
    connect(&model_, &AppModel::mapFocusChanged, this, [this] {
        // Node 0 is the root, which has no enclosing folder to go to.
        enclosing_->setEnabled(model_.mapFocus() != 0);
        rebuildTrail();
        rebuildList();
    });
    connect(&model_, &AppModel::mapSelectionChanged, this, &StorageMapScreen::showSelectionInList);
    // Basket changes affect the checkboxes and not which rows exist, so a refresh is enough and
    // the list is not recomputed.
    connect(&model_, &AppModel::basketChanged, rows_, &NodeListModel::refresh);
    // The search leaves out the installations' folders once they are read.
    connect(&model_, &AppModel::applicationInsidesChanged, this, &StorageMapScreen::rebuildList);
    connect(&StoredSettings::shared(), &StoredSettings::changed, this, [this](StoredSettings::Key key) {
        if (key == StoredSettings::Key::sizeKind) {
            // setChecked does not emit idClicked, so following the setting here does not write it
            // back.
            sizeKinds_->button(static_cast<int>(StoredSettings::shared().sizeKind()))->setChecked(true);
            rebuildList();
        } else if (key == StoredSettings::Key::showPackageContents) {
            rebuildList();
        }
    });
    // The crumbs carry colours and chevron pixmaps resolved when they were made, so they have to
    // be made again.
    connect(&Appearance::shared(), &Appearance::changed, this, &StorageMapScreen::rebuildTrail);
    // The signals report later changes only; these calls show the state the model is already in.
    // They come last because they need the trail, the search field and the list to exist.
    showScanOrEmpty();
    rebuildTrail();
    rebuildList();
}

QWidget* StorageMapScreen::buildHeader() {
    auto* header = new QWidget(this);
    header->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);

    // The scroll area lets a deep path be wider than the header without forcing the window wider.
    // Its bars are hidden, and the height is fixed further down from the crumb font.
    auto* scroll = new QScrollArea(header);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(80);
    scroll->setAccessibleName(qt(L("Location")));
    scroll->viewport()->setAutoFillBackground(false);
    auto* trail = new QWidget(scroll);
    trail->setAutoFillBackground(false);
    trail_ = new QHBoxLayout(trail);
    trail_->setContentsMargins(0, 0, 0, 0);
    trail_->setSpacing(2);
    scroll->setWidget(trail);
    // Measured with the DemiBold font of the current crumb, plus 12 for the button's own margins.
    scroll->setFixedHeight(QFontMetrics(textFont(TextStyle::callout, QFont::DemiBold)).height() + 12);
    row->addWidget(scroll, 1);
    row->addSpacing(4);

    search_ = new QLineEdit(header);
    search_->setObjectName("map.search");
    search_->setPlaceholderText(qt(L("Search names")));
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(110);
    search_->setMaximumWidth(190);
    connect(search_, &QLineEdit::textChanged, this, [this] {
        // The map and the list get the same lower-cased text, so what the map highlights and what
        // the list finds follow one query.
        canvas_->setNeedle(query());
        rebuildList();
    });
    row->addWidget(search_);

    // The size kind, written to the stored setting the settings window shares.
    sizeKinds_ = new QButtonGroup(header);
    auto* kinds = new QWidget(header);
    kinds->setAccessibleName(qt(L("Size")));
    kinds->setToolTip(qt(L("On disk: blocks allocated. Content: length of the files.")));
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->setSpacing(0);
    for (const auto& [kind, text] : {std::pair{SizeKind::allocated, textKey("On disk")},
                                     std::pair{SizeKind::logical, textKey("Content")}}) {
        auto* segment = new QToolButton(kinds);
        segment->setText(qt(L(text)));
        segment->setCheckable(true);
        segment->setChecked(StoredSettings::shared().sizeKind() == kind);
        sizeKinds_->addButton(segment, static_cast<int>(kind));
        kindRow->addWidget(segment);
    }
    // The click only writes the setting. The list is rebuilt when StoredSettings reports the
    // change, the same path a change from elsewhere takes.
    connect(sizeKinds_, &QButtonGroup::idClicked, this,
            [](int id) { StoredSettings::shared().setSizeKind(static_cast<SizeKind>(id)); });
    row->addWidget(kinds);

    enclosing_ = symbolButton("arrow.up", qt(L("Enclosing folder")), header);
    enclosing_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    enclosing_->setEnabled(model_.mapFocus() != 0);
    connect(enclosing_, &QToolButton::clicked, this, [this] {
        // The focus is tested again at the click, since the parent of the root is not a node to
        // focus, and the scan must exist before its tree is read.
        if (model_.mapFocus() != 0 && model_.scan())
            model_.setMapFocus((*model_.scan()->tree)[model_.mapFocus()].parent);
    });
    row->addWidget(enclosing_);

    resetZoom_ = symbolButton("arrow.up.left.and.down.right.magnifyingglass", qt(L("Reset zoom")), header);
    // The view starts at zoom 1 without pan, so there is nothing to reset until viewChanged says
    // otherwise.
    resetZoom_->setEnabled(false);
    connect(resetZoom_, &QToolButton::clicked, canvas_, &MapCanvas::resetView);
    connect(canvas_, &MapCanvas::viewChanged, this,
            [this] { resetZoom_->setEnabled(!canvas_->view().isReset()); });
    row->addWidget(resetZoom_);

    auto* showList = symbolButton("sidebar.right", qt(L("Show the list")), header);
    showList->setCheckable(true);
    // Set before the connection is made: toggled would otherwise run the handler while listPane_
    // is still unset, because buildSideList runs after buildHeader.
    showList->setChecked(true);
    connect(showList, &QToolButton::toggled, this, [this](bool on) { listPane_->setVisible(on); });
    row->addWidget(showList);
    return header;
}

// Fills listPane_, rows_, listHeader_ and list_, which the rebuild methods use without a check, so
// it has to run in the constructor before the first of them.
QWidget* StorageMapScreen::buildSideList(const FileActions& files) {
    listPane_ = new QWidget(this);
    listPane_->setMinimumWidth(260);
    listPane_->setMaximumWidth(460);
    auto* column = new QVBoxLayout(listPane_);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(4);
    rows_ = new NodeListModel(this);
    const NodeListView view = NodeListView::add(*column, rows_, new SideListDelegate(model_, nullptr),
                                                "map.list", "map.listHeader", 10);
    listHeader_ = view.header;
    list_ = view.list;
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The connection is to the selection model the view has now. Giving the view another item
    // model would create a new selection model and leave this one unheard; rebuildList therefore
    // swaps the nodes inside rows_ instead.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &StorageMapScreen::listSelectionChanged);
    connect(list_, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { canvas_->open(rows_->node(index)); });
    // files is captured by value, so the handler keeps its own copy after the constructor's
    // context is gone.
    connect(list_, &QListView::customContextMenuRequested, this,
            [this, files](const QPoint& at) { showListMenu(at, files); });
    return listPane_;
}

QString StorageMapScreen::query() const { return search_->text().toLower(); }

void StorageMapScreen::showScanOrEmpty() { pages_->setCurrentIndex(model_.scan() ? 1 : 0); }

void StorageMapScreen::rebuildTrail() {
    // takeAt hands over the layout item but does not delete its widget, so both are deleted. The
    // trailing stretch has no widget, and deleting a null pointer does nothing.
    while (QLayoutItem* item = trail_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!model_.scan()) return;
    const ScanTree& tree = *model_.scan()->tree;
    const int32_t focus = model_.mapFocus();
    // The ancestors do not include the focus itself, so it is added as the last crumb.
    std::vector<int32_t> nodes = tree.ancestors(focus);
    nodes.push_back(focus);
    QWidget* owner = trail_->parentWidget();
    for (const int32_t node : nodes) {
        // Each crumb but the root's is preceded by a chevron: a trail of three folders gets two
        // chevrons.
        if (node != 0) {
            auto* chevron = new QLabel(owner);
            chevron->setPixmap(
                Symbols::pixmap("chevron.right", tokenColor(Token::textTertiary), 9, devicePixelRatioF()));
            trail_->addWidget(chevron);
        }
        auto* crumb = new QToolButton(owner);
        crumb->setAutoRaise(true);
        crumb->setText(qt(tree.displayName(node)));
        const bool current = node == focus;
        crumb->setFont(textFont(TextStyle::callout, current ? QFont::DemiBold : QFont::Normal));
        QPalette colours = crumb->palette();
        colours.setColor(QPalette::ButtonText,
                         current ? palette().color(QPalette::WindowText) : tokenColor(Token::textSecondary));
        crumb->setPalette(colours);
        // The crumb remembers its node index, which holds as long as the tree does; the rebuild on
        // scanChanged replaces it.
        connect(crumb, &QToolButton::clicked, this, [this, node] { canvas_->focusAnimated(node); });
        trail_->addWidget(crumb);
    }
    // Takes up the spare width so that the crumbs stay packed at the left.
    trail_->addStretch(1);
}

void StorageMapScreen::rebuildList() {
    if (!model_.scan()) {
        // Dropping the tree as well as the nodes leaves the delegate nothing to paint and the
        // context menu nothing to open.
        rows_->setNodes(nullptr, {});
        listHeader_->clear();
        return;
    }
    // A shared pointer rather than a reference, because the list model is given the tree together
    // with the indices into it.
    const std::shared_ptr<const ScanTree> tree = model_.scan()->tree;
    const StoredSettings& settings = StoredSettings::shared();
    SideListContent content = SideListContent::of(*tree, model_.mapFocus(), query(), settings.sizeKind(),
                                                  settings.showPackageContents(), model_.leftOutPlaces());
    // Read apart from the nodes, which are cut to a limit: a folder of 1000 items says 1000 in the
    // header while 600 rows are listed.
    const auto total = static_cast<int64_t>(content.total);
    listHeader_->setText(content.searching ? qt(Ln("%@ matches", total, ByteFormat::count(total)))
                                           : qt(Ln("%@ items in %@", total, ByteFormat::count(total),
                                                   tree->displayName(model_.mapFocus()))));
    rows_->setNodes(tree, std::move(content.nodes));
    // The selected node may now sit in another row or in none, so the highlight is worked out
    // afresh.
    showSelectionInList();
}

void StorageMapScreen::showSelectionInList() {
    // Without the blocker, clearing the row here would reach listSelectionChanged and wipe the
    // model's selection whenever the selected node is not among the rows, as with a cell deeper in
    // the map.
    const QSignalBlocker quiet(list_->selectionModel());
    const std::optional<int> row =
        model_.mapSelection() ? rows_->rowOf(*model_.mapSelection()) : std::nullopt;
    if (row) {
        list_->selectionModel()->select(rows_->index(*row), QItemSelectionModel::ClearAndSelect);
        list_->scrollTo(rows_->index(*row));
    } else {
        list_->selectionModel()->clearSelection();
    }
    // The blocker also keeps selectionChanged from the view itself, which normally repaints on it,
    // so the repaint is asked for here.
    list_->viewport()->update();
}

// Handles changes the user makes in the list. The model then reports mapSelectionChanged, which
// comes back to showSelectionInList; the blocker there ends the round.
void StorageMapScreen::listSelectionChanged() {
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    model_.setMapSelection(selected.isEmpty() ? std::nullopt
                                              : std::optional<int32_t>(rows_->node(selected.first())));
}

void StorageMapScreen::showListMenu(const QPoint& at, const FileActions& files) {
    // The point is in viewport coordinates, which is what indexAt expects and why the menu is
    // later placed by mapping from the viewport. A point below the last row gives an invalid index
    // and no menu.
    const QModelIndex index = list_->indexAt(at);
    if (!index.isValid() || rows_->tree() == nullptr) return;
    const int32_t node = rows_->node(index);
    auto* menu = new QMenu(list_);
    // popup returns at once while the menu is still open, so the menu lives on the heap and
    // deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Files cannot be entered as a focus, so the entry is offered for directories, packages
    // flagged as such among them.
    if ((*rows_->tree())[node].flags.contains(NodeFlags::directory))
        connect(menu->addAction(qt(L("Open in Map"))), &QAction::triggered, this,
                [this, node] { canvas_->open(node); });
    FileMenu::addItems(*menu, rows_->tree()->path(node), files);
    menu->popup(list_->viewport()->mapToGlobal(at));
}

} // namespace pelx
