/*
 * Fills the shared search screen with what is specific to duplicates: texts, the minimum size
 * picker, progress, summary and the result list. The constructor hands the base class pointers to
 * the app model's members for state, start and change signals, and the overrides here read the
 * model whenever they are called. Clicks in the list travel from the row delegate through this
 * screen to the model. Methods that dereference the model's result need a finished search.
 */
#include "Features/Duplicates/DuplicatesScreen.h"

#include <QComboBox>
#include <QListView>
#include <QMenu>

#include "DesignSystem/Appearance.h"
#include "Features/Duplicates/DuplicateListModel.h"
#include "Features/Duplicates/DuplicateRowDelegate.h"
#include "Features/Duplicates/DuplicateSelection.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Platform/ThumbnailService.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

/// The picker's values, decimal megabytes; 0 is "Any size".
constexpr int minimumChoices[] = {0, 1, 10, 100, 1000};

QString minimumTitle(int megabytes) {
    // Widened before multiplying, since a value of 3000 set outside the picker would already
    // exceed a 32-bit int.
    return megabytes == 0 ? qt(L("Any size")) : qt(ByteFormat::string(int64_t(megabytes) * 1'000'000));
}

} // namespace

DuplicatesScreen::DuplicatesScreen(const ScreenContext& context, QWidget* parent)
    : SearchScreen(context,
                   {&AppModel::duplicatePhase, &AppModel::findDuplicates, &AppModel::duplicatesChanged,
                    &AppModel::duplicatePhaseChanged, &AppModel::duplicateProgressChanged, "duplicates.find",
                    "doc.on.doc",
                    textKey("Scan a folder first. Duplicates are searched inside the scanned location."),
                    textKey("Find Duplicates"), textKey("Find identical files"),
                    textKey("Files are grouped by size, then by a sampled hash, then by a full SHA-256 of "
                            "their content. Before a copy is removed it is compared byte for byte with the "
                            "copy you keep."),
                    textKey("No duplicates found")},
                   parent) {
    connect(&model_, &AppModel::duplicateMinimumMBChanged, this, &DuplicatesScreen::showHeader);
    // Virtual calls made from this body reach the overrides of this class, which they would not do
    // from the base class's constructor.
    showScan();
}

DuplicateListModel* DuplicatesScreen::rows() const { return rows_; }

QWidget* DuplicatesScreen::makePicker() {
    minimum_ = new QComboBox;
    minimum_->setObjectName("duplicates.minimumSize");
    minimum_->setAccessibleName(qt(L("Minimum size")));
    minimum_->setToolTip(qt(L("Minimum size")));
    minimum_->setFixedWidth(240);
    for (const int megabytes : minimumChoices) minimum_->addItem(minimumTitle(megabytes), megabytes);
    // activated is emitted for the user's choice only, not for setCurrentIndex, so showPicker can
    // update the box without writing back to the model.
    connect(minimum_, &QComboBox::activated, this,
            [this](int index) { model_.setDuplicateMinimumMB(minimum_->itemData(index).toInt()); });
    return minimum_;
}

void DuplicatesScreen::showPicker() {
    const int value = model_.duplicateMinimumMB();
    // Looks up by the stored megabytes, not by the title, which is localized.
    int index = minimum_->findData(value);
    if (index < 0) { // a value set elsewhere (launch options) is still shown as it is
        // A value of 250 matches none of the five fixed choices, so it is appended at index 5. The
        // next call finds it there and adds no second entry.
        minimum_->addItem(minimumTitle(value), value);
        index = minimum_->count() - 1;
    }
    minimum_->setCurrentIndex(index);
}

// No value means there is no result yet, which differs from a finished search with zero groups.
std::optional<size_t> DuplicatesScreen::groupCount() const {
    const OptionalDuplicates& result = model_.duplicates();
    return result ? std::optional(result->groups.size()) : std::nullopt;
}

QString DuplicatesScreen::summary() const {
    // Needs a result in the model; groupCount returning a value is the matching test.
    const DuplicateResult& result = *model_.duplicates();
    // The count is passed twice: as a number that selects the plural form, and formatted for
    // display.
    return qt(Ln("%@ groups · %@ in extra copies", int64_t(result.groups.size()),
                 ByteFormat::count(int64_t(result.groups.size())),
                 ByteFormat::string(result.redundantLogical())));
}

SearchProgress DuplicatesScreen::progress() const {
    const DuplicateProgress& progress = model_.duplicateProgress();
    SearchProgress shown;
    shown.title = qt(progress.stage == DuplicateProgress::Stage::hashing ? L("Comparing content (SHA-256)…")
                                                                         : L("Narrowing candidates…"));
    shown.detail =
        qt(Ln("%@ of %@ files · %@ read", progress.filesTotal, ByteFormat::count(progress.filesDone),
              ByteFormat::count(progress.filesTotal), ByteFormat::string(progress.bytesHashed)));
    // The fraction stays unset while the total is unknown or zero, which also avoids dividing by
    // zero. With 30 of 120 files done it is 0.25.
    if (progress.filesTotal > 0) shown.fraction = double(progress.filesDone) / double(progress.filesTotal);
    return shown;
}

void DuplicatesScreen::cancel() {
    // There may be no finder to stop, in which case cancelling does nothing.
    if (const DuplicateFinderRef& finder = model_.duplicateFinder()) finder->cancel();
}

QWidget* DuplicatesScreen::makeList() {
    list_ = new QListView;
    list_->setObjectName("duplicates.list");
    list_->setAccessibleName(qt(L("Duplicates")));
    // Rows are drawn entirely by the delegate, and being selected here means being in the cleanup
    // selection, so the view's own selection and focus are switched off.
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Copies the groups out of the model's current result, which must exist. The list owns both
    // the row model and the delegate, so they go away together with it, and a new result needs a
    // new list.
    rows_ = new DuplicateListModel(model_, *model_.duplicates(), ThumbnailService::shared(), list_);
    auto* delegate = new DuplicateRowDelegate(*rows_, list_);
    list_->setModel(rows_);
    list_->setItemDelegate(delegate);
    // The signal carries only a row number; the row table turns it into the group and the position
    // of the copy within it.
    connect(delegate, &DuplicateRowDelegate::toggleRequested, this, [this](int row) {
        const DuplicateListModel::Row& shown = rows_->row(row);
        DuplicateSelection::toggle(model_, rows_->group(shown.group), size_t(shown.file));
    });
    connect(delegate, &DuplicateRowDelegate::keepMenuRequested, this, &DuplicatesScreen::openKeepMenu);
    connect(list_, &QListView::customContextMenuRequested, this, &DuplicatesScreen::openContextMenu);
    // Colours are looked up while painting, so repainting the viewport is enough to follow a
    // change of appearance.
    connect(&Appearance::shared(), &Appearance::changed, list_->viewport(), qOverload<>(&QWidget::update));
    return list_;
}

QString DuplicatesScreen::noneText() const {
    const DuplicateResult& result = *model_.duplicates();
    return qt(Ln("%@ files of the same size were compared; none has identical content.", result.candidates,
                 ByteFormat::count(result.candidates)));
}

void DuplicatesScreen::refreshSelection() {
    // There is nothing to repaint while no list has been made.
    if (rows_ != nullptr) rows_->refreshSelection();
}

void DuplicatesScreen::openKeepMenu(int row, QPoint at) {
    // The group is copied because popup returns at once and the actions run later. Each action
    // holds its own copy of the group and, where needed, the file, so it does not depend on the
    // list still showing the same rows.
    const DuplicateGroup group = rows_->group(rows_->row(row).group);
    auto* menu = new QMenu(this);
    menu->setObjectName("duplicates.keepMenu");
    // Each request makes a new menu; without this they would pile up under the screen until it is
    // destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const DuplicateFile& file : group.files)
        connect(menu->addAction(qt(abbreviatingHome(file.path))), &QAction::triggered, this,
                [this, file, group] { model_.keepOnly(file, group); });
    menu->addSeparator();
    connect(menu->addAction(qt(L("Keep All (clear selection)"))), &QAction::triggered, this,
            [this, group] { model_.clearGroup(group); });
    menu->popup(at);
}

void DuplicatesScreen::openContextMenu(QPoint at) {
    // The position arrives in viewport coordinates, which is what indexAt expects and why the
    // viewport maps it to the screen below.
    const QModelIndex index = list_->indexAt(at);
    // Banner, header and footer rows have no file index, so they must be turned away before a file
    // is looked up.
    if (!index.isValid() || rows_->row(index.row()).kind != DuplicateListModel::Kind::file) return;
    const DuplicateListModel::Row& shown = rows_->row(index.row());
    // Copied for the same reason as in openKeepMenu: the menu outlives this call.
    const DuplicateGroup group = rows_->group(shown.group);
    const DuplicateFile file = rows_->file(shown);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FileMenu::addItems(*menu, file.path, context_.files);
    // Same operation as choosing this copy in the header's menu, with the clicked file as the one
    // that stays.
    connect(menu->addAction(qt(L("Keep Only This Copy"))), &QAction::triggered, this,
            [this, file, group] { model_.keepOnly(file, group); });
    menu->popup(list_->viewport()->mapToGlobal(at));
}

} // namespace pelx
