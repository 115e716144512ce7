/*
 * Lets the user filter the scanned tree and lists the matching files or folders. Each control
 * copies the current query, changes one field and hands it over; a query that really differs is
 * stored and run again over the whole tree. The model's scan signals lead to the same rebuild,
 * which also picks the visible page, the header text and the enabled filters. Changes that affect
 * only how rows look refresh the list without a new query. A row's menu can pass its node on to
 * the storage map.
 */
#include "Features/LargeFiles/LargeFilesScreen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>

#include <chrono>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/Divider.h"
#include "DesignSystem/Components/EmptyState.h"
#include "DesignSystem/Components/FileMenu.h"
#include "DesignSystem/Components/InfoBanner.h"
#include "DesignSystem/TextStyle.h"
#include "Features/LargeFiles/LargeFileDelegate.h"
#include "Features/LargeFiles/LastOpenedDates.h"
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

/// Slider steps per unit of the size exponent: steps of 0.01.
constexpr int sliderScale = 100;

// Plain text keeps the label from reading its content as markup.
QLabel* callout(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textFont(TextStyle::callout));
    return label;
}

// Goes through the same conversion as the query, so the label names the very threshold that is
// applied.
QString thresholdText(double minimumMB) {
    return qt(ByteFormat::string(LargeFilesQuery::minimumBytes(minimumMB)));
}

} // namespace

// The dates are created before the body runs, since the row delegate built there takes a reference
// to them.
LargeFilesScreen::LargeFilesScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent), model_(context.model), lastOpened_(new LastOpenedDates(context.model, this)) {
    pages_ = new QStackedLayout(this);
    // Added first and so page 0, shown without a scan; the filters and results follow as page 1.
    // rebuild() selects pages by these numbers, so the order of adding them matters.
    pages_->addWidget(new EmptyState(
        "doc.viewfinder", qt(L("No scan yet")),
        qt(L("Scan a folder or a volume to list its largest files and folders.")), qt(L("Scan Home Folder")),
        [this] { model_.startScan(model_.home()); }, this));

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildFilterBar());
    column->addWidget(makeDivider());

    auto* resultsHost = new QWidget(content);
    results_ = new QStackedLayout(resultsHost);
    // Page 0 of the results, for a scan in which nothing passes the filters. The list added
    // further down is page 1.
    results_->addWidget(new EmptyState("doc.viewfinder", qt(L("Nothing matches")),
                                       qt(L("No item of the scanned location passes these filters.")),
                                       std::nullopt, {}, resultsHost));
    auto* listPage = new QWidget(resultsHost);
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 8, 0, 0);
    listColumn->setSpacing(4);
    rows_ = new NodeListModel(this);
    const NodeListView view =
        NodeListView::add(*listColumn, rows_, new LargeFileDelegate(model_, *lastOpened_, nullptr),
                          "large.list", "large.header", 12);
    header_ = view.header;
    list_ = view.list;
    // The file actions are copied into the handler, so it does not depend on the context object
    // after construction.
    connect(list_, &QListView::customContextMenuRequested, this,
            [this, files = context.files](const QPoint& at) { showMenu(at, files); });
    results_->addWidget(listPage);
    column->addWidget(resultsHost, 1);

    ageNote_ = new InfoBanner(
        "info.circle",
        qt(L("“Not modified” is the modification date stored by the filesystem. It does not prove "
             "a file is unused: something you only read keeps its old date. The “last opened” "
             "date shown for some files comes from Spotlight, when it recorded one.")),
        std::nullopt, {}, content);
    ageNote_->setObjectName("large.ageNote");
    auto* noteMargin = new QHBoxLayout;
    noteMargin->setContentsMargins(8, 8, 8, 8);
    noteMargin->addWidget(ageNote_);
    column->addLayout(noteMargin);
    pages_->addWidget(content);

    // These three signals can change which nodes are listed, so they run the query again.
    connect(&model_, &AppModel::scanChanged, this, &LargeFilesScreen::rebuild);
    connect(&model_, &AppModel::treeVersionChanged, this, &LargeFilesScreen::rebuild);
    connect(&model_, &AppModel::applicationInsidesChanged, this, &LargeFilesScreen::rebuild);
    // The cleanup basket decides only which checkboxes are ticked. The rows stay the same and are
    // merely refreshed, as they are when a last-opened date arrives.
    connect(&model_, &AppModel::basketChanged, rows_, &NodeListModel::refresh);
    connect(lastOpened_, &LastOpenedDates::found, rows_, &NodeListModel::refresh);
    // The row height follows the density, and a mere repaint would keep the old heights, so the
    // view is made to lay out its rows again.
    connect(&StoredSettings::shared(), &StoredSettings::changed, this, [this](StoredSettings::Key key) {
        if (key == StoredSettings::Key::density) list_->doItemsLayout();
    });
    connect(&Appearance::shared(), &Appearance::changed, list_->viewport(), qOverload<>(&QWidget::update));
    // Comes last because rebuild() uses the pages, the list, its header, the note and the file
    // filters, all of which must exist by then.
    rebuild();
}

// Builds the controls with the query's starting values and connects each to setQuery. Only the
// widgets that rebuild() or a later change needs are kept as members.
QWidget* LargeFilesScreen::buildFilterBar() {
    auto* bar = new QWidget(this);
    // Two lines, so that every filter keeps its size down to the smallest window: what is listed
    // and from which size, then the filters that apply to files only.
    auto* lines = new QVBoxLayout(bar);
    lines->setContentsMargins(12, 8, 12, 8);
    lines->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    lines->addLayout(row);
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(12);
    lines->addLayout(fileRow);

    // Files or folders.
    auto* modes = new QWidget(bar);
    modes->setFixedWidth(150);
    modes->setAccessibleName(qt(L("Show")));
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the other. The ids
    // are the mode's enum values, which the handler casts back.
    auto* modeGroup = new QButtonGroup(bar);
    for (const auto& [mode, text] : {std::pair{LargeFilesQuery::Mode::files, textKey("Files")},
                                     std::pair{LargeFilesQuery::Mode::folders, textKey("Folders")}}) {
        auto* segment = new QToolButton(modes);
        segment->setText(qt(L(text)));
        segment->setCheckable(true);
        segment->setChecked(mode == query_.mode);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        modeGroup->addButton(segment, static_cast<int>(mode));
        modeRow->addWidget(segment);
    }
    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        // The change is made on a copy, as in the handlers below. Changing query_ in place would
        // leave setQuery nothing to tell apart, and no rebuild would follow.
        LargeFilesQuery next = query_;
        next.mode = static_cast<LargeFilesQuery::Mode>(id);
        setQuery(next);
    });
    row->addWidget(modes);

    // Minimum size.
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(4);
    sizeRow->addWidget(callout(qt(L("At least")), bar));
    auto* slider = new QSlider(Qt::Horizontal, bar);
    // A slider holds whole numbers only, so it runs from 0 to 300 for exponents 0 to 3. The
    // starting exponent 1.0 is position 100, or 10 MB; position 250 is 2.5, about 316 MB.
    slider->setRange(0, 3 * sliderScale);
    slider->setValue(static_cast<int>(query_.minimumMB * sliderScale));
    slider->setFixedWidth(120);
    slider->setAccessibleName(qt(L("Minimum size")));
    slider->setAccessibleDescription(thresholdText(query_.minimumMB));
    threshold_ = callout(thresholdText(query_.minimumMB), bar);
    threshold_->setFont(textFont(TextStyle::callout, std::nullopt, true));
    // A fixed width keeps the layout still while the text changes during a drag.
    threshold_->setFixedWidth(70);
    // Fires for every step while the slider is dragged, so the list follows the drag and the query
    // runs each time.
    connect(slider, &QSlider::valueChanged, this, [this, slider](int value) {
        LargeFilesQuery next = query_;
        next.minimumMB = static_cast<double>(value) / sliderScale;
        // A screen reader would otherwise have only the slider's position, which says nothing
        // about bytes.
        slider->setAccessibleDescription(thresholdText(next.minimumMB));
        threshold_->setText(thresholdText(next.minimumMB));
        setQuery(next);
    });
    sizeRow->addWidget(slider);
    sizeRow->addSpacing(4);
    sizeRow->addWidget(threshold_);
    row->addLayout(sizeRow);
    row->addStretch(1);

    auto* age = new QComboBox(bar);
    age->setFixedWidth(210);
    age->setAccessibleName(qt(L("Age")));
    // Filled before the signal is connected: an empty combo box selects its first item as it is
    // added, and that must not reach setQuery while the screen is still being built. The type box
    // below keeps the same order.
    for (const LargeFilesQuery::Age& entry : LargeFilesQuery::ages)
        age->addItem(qt(L(entry.label)), entry.days);
    connect(age, &QComboBox::currentIndexChanged, this, [this, age] {
        LargeFilesQuery next = query_;
        // The entry's data holds the days, so the order of the entries can change without touching
        // the handler.
        next.age = age->currentData().toInt();
        setQuery(next);
    });
    fileRow->addWidget(age);

    auto* type = new QComboBox(bar);
    type->setFixedWidth(140);
    type->setAccessibleName(qt(L("Type")));
    // The -1 stands for no category; the handler turns any negative value into an empty optional.
    type->addItem(qt(L("All types")), -1);
    for (const FileCategory category : allFileCategories)
        type->addItem(qt(title(category)), static_cast<int>(category));
    connect(type, &QComboBox::currentIndexChanged, this, [this, type] {
        LargeFilesQuery next = query_;
        const int value = type->currentData().toInt();
        next.category = value < 0 ? std::nullopt : std::optional(static_cast<FileCategory>(value));
        setQuery(next);
    });
    fileRow->addWidget(type);

    auto* name = new QLineEdit(bar);
    name->setPlaceholderText(qt(L("Name contains")));
    name->setMinimumWidth(100);
    name->setMaximumWidth(180);
    name->setClearButtonEnabled(true);
    // Runs on each edit, including the clear button, whose empty text is stored as an empty name.
    connect(name, &QLineEdit::textChanged, this, [this](const QString& text) {
        LargeFilesQuery next = query_;
        next.name = text.toStdString();
        setQuery(next);
    });
    fileRow->addWidget(name);

    auto* packages = new QCheckBox(qt(L("Inside packages")), bar);
    packages->setToolTip(qt(L("Also list files inside applications, photo libraries and other packages")));
    connect(packages, &QCheckBox::toggled, this, [this](bool on) {
        LargeFilesQuery next = query_;
        next.includePackages = on;
        setQuery(next);
    });
    fileRow->addWidget(packages);
    fileRow->addStretch(1);
    // Kept together so that rebuild() can switch them all off in folders mode.
    fileFilters_ = {age, type, name, packages};
    return bar;
}

// The way every filter change takes. An equal query is dropped here, so choosing the current value
// again does not search the tree a second time.
void LargeFilesScreen::setQuery(const LargeFilesQuery& query) {
    if (query == query_) return;
    query_ = query;
    rebuild();
}

// Brings the whole screen in line with the model and query_. It may be called at any time after
// construction, with or without a scan.
void LargeFilesScreen::rebuild() {
    pages_->setCurrentIndex(model_.scan() ? 1 : 0);
    // The file filters keep their values in folders mode; they just do not apply.
    for (QWidget* filter : fileFilters_) filter->setEnabled(query_.mode == LargeFilesQuery::Mode::files);
    // Positive ages are the "Not modified for" entries, which the note explains; it is hidden for
    // any age and for the last 7 days.
    ageNote_->setVisible(query_.age > 0);
    if (!model_.scan()) {
        // Clears the rows and lets go of the old tree. The header and results page can stay as
        // they are, because the page holding them is hidden.
        rows_->setNodes(nullptr, {});
        return;
    }
    // Held as a shared pointer and handed to the rows together with the nodes, since node numbers
    // mean something only in the tree they came from.
    const std::shared_ptr<const ScanTree> tree = model_.scan()->tree;
    const std::vector<FileHit> hits =
        query_.hits(*tree, std::chrono::system_clock::now(), model_.leftOutPlaces());
    std::vector<int32_t> nodes;
    int64_t total = 0;
    for (const FileHit& hit : hits) {
        nodes.push_back(hit.node);
        // Adds up the listed rows only: files beyond the limit of 500 are neither counted nor
        // summed.
        total += (*tree)[hit.node].allocatedSize;
    }
    // The number of nodes is read here and for the page choice below, both before the vector is
    // moved into the row model.
    header_->setText(
        qt(Ln("%@ items · %@ on disk", static_cast<int64_t>(nodes.size()),
              ByteFormat::count(static_cast<int64_t>(nodes.size())), ByteFormat::string(total))));
    results_->setCurrentIndex(nodes.empty() ? 0 : 1);
    // Done before the new rows are set, as it is their painting that asks for dates.
    lastOpened_->forgetMisses();
    rows_->setNodes(tree, std::move(nodes));
}

// Shows the menu for the row under the pointer. The position is in the coordinates of the list's
// viewport, which indexAt expects and which is mapped to the screen at the end.
void LargeFilesScreen::showMenu(const QPoint& at, const FileActions& files) {
    const QModelIndex index = list_->indexAt(at);
    // A click below the last row gives an invalid index and opens no menu.
    if (!index.isValid() || rows_->tree() == nullptr) return;
    const int32_t node = rows_->node(index);
    auto* menu = new QMenu(list_);
    // popup() returns while the menu is still open, so the menu has to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FileMenu::addItems(*menu, rows_->tree()->path(node), files);
    connect(menu->addAction(qt(L("Show in Storage Map"))), &QAction::triggered, this,
            [this, node] { showInMap(node); });
    menu->popup(list_->viewport()->mapToGlobal(at));
}

// Opens the storage map at a node of the current scan, from the row menu's last entry.
void LargeFilesScreen::showInMap(int32_t node) {
    // The menu stays open without blocking, so the scan may be gone by the time its action is
    // chosen.
    if (!model_.scan()) return;
    const ScanTree& tree = *model_.scan()->tree;
    // The map focuses on a directory, so a file is shown within its parent. For a file movie.mov
    // in Films the focus is Films and the selection movie.mov; for the folder Films both are
    // Films.
    model_.setMapFocus(tree[node].flags.contains(NodeFlags::directory) ? node : tree[node].parent);
    model_.setMapSelection(node);
    // The section is switched last, once focus and selection are in place.
    model_.setSection(AppSection::map);
}

} // namespace pelx
