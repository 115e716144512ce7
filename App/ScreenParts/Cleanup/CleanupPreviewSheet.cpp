/*
 * Builds the dialog in which a pending removal is looked over, trimmed and confirmed. The
 * constructor lays out header, list and footer once and then calls showPlan, which fills the parts
 * that depend on the plan and runs again after an exclusion or a change in the running
 * applications. What plan() answers is the shared state: the list, the figures, the confirmation
 * rule and the final hand-over to the model work on the same plan. The header and footer have to
 * exist before showPlan runs, because it writes into the widgets and layouts they create.
 */
#include "ScreenParts/Cleanup/CleanupPreviewSheet.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "DesignSystem/Components/Divider.h"
#include "DesignSystem/Components/InfoBanner.h"
#include "DesignSystem/Components/ProminentButton.h"
#include "DesignSystem/Components/StatTile.h"
#include "DesignSystem/Components/TextLabel.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/Cleanup/CleanupPreviewListModel.h"
#include "ScreenParts/Cleanup/CleanupPreviewRowDelegate.h"
#include "ScreenParts/Cleanup/CleanupPreviewRules.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

constexpr QSize minimumSheetSize{820, 600};
constexpr QSize idealSheetSize{900, 680};
constexpr int margin = 16;
constexpr int listMinimumHeight = 260;
constexpr int typedFieldWidth = 120;
/// Rows laid out per pass: a long plan shows its first rows at once and lays out the rest
/// while the sheet is already up.
constexpr int layoutBatch = 200;

bool isPermanent(const PreviewRequest& request) { return request.mode == DeletionMode::permanent; }

} // namespace

// The base class is constructed before model_ and request_, so the lambda captures only this and
// reads the members when it runs. The model is held by reference and has to outlive the sheet. The
// request is moved in and constant from then on, which keeps request_.plan at one address for the
// list that reads it.
CleanupPreviewSheet::CleanupPreviewSheet(PreviewRequest request, AppModel& model, FileActions files,
                                         QWidget* window)
    : ModelSheet(window, [this](int) { model_.cancelPreview(request_); }), model_(model),
      request_(std::move(request)), files_(std::move(files)) {
    setObjectName("preview");
    setWindowTitle(qt(isPermanent(request_) ? L("Delete permanently?") : L("Review before cleaning")));
    setMinimumSize(minimumSheetSize);
    resize(idealSheetSize);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // makeHeader takes its heading from windowTitle(), so the title has to be set before this
    // call.
    stack->addWidget(makeHeader());
    stack->addWidget(makeDivider());

    // Neither setModel nor setItemDelegate takes ownership, so both objects get a QObject parent:
    // the sheet owns the list model and the view owns its delegate.
    rows_ = new CleanupPreviewListModel(this);
    list_ = new QListView;
    list_->setObjectName("preview.list");
    list_->setModel(rows_);
    auto* delegate = new CleanupPreviewRowDelegate(list_);
    list_->setItemDelegate(delegate);
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(layoutBatch);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMinimumHeight(listMinimumHeight);
    list_->setFrameShape(QFrame::NoFrame);
    // Rows wrap their texts: the list lays them out again whenever its width changes.
    list_->setWordWrap(true);
    // Without this policy the view does not emit customContextMenuRequested, and showContextMenu
    // would not be reached.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Queued: the list model is rebuilt after the view has finished handling the click.
    connect(delegate, &CleanupPreviewRowDelegate::excludeRequested, this, &CleanupPreviewSheet::exclude,
            Qt::QueuedConnection);
    connect(list_, &QWidget::customContextMenuRequested, this, &CleanupPreviewSheet::showContextMenu);
    // The list is the part with a stretch factor, so it takes the extra height when the sheet
    // grows while header and footer keep theirs.
    stack->addWidget(list_, 1);
    stack->addWidget(makeDivider());
    stack->addWidget(makeFooter());
    showPlan();
}

// Stores the layout in header_ so that showHeaderFigures can append the tile row below the title
// and the explanation. These two texts depend on the mode alone and are not touched again when
// items are excluded.
QWidget* CleanupPreviewSheet::makeHeader() {
    auto* header = new QWidget;
    header_ = new QVBoxLayout(header);
    header_->setContentsMargins(margin, margin, margin, margin);
    header_->setSpacing(8);
    const bool permanent = isPermanent(request_);
    auto* heading = new TextLabel(windowTitle(), textFont(TextStyle::title2, QFont::DemiBold), std::nullopt);
    heading->setObjectName("preview.title");
    header_->addWidget(heading);
    auto* explanation = new TextLabel(
        qt(permanent
               ? L("These items are in the Trash. Deleting them is permanent and cannot be undone by Pelx "
                   "Clean.")
               : L("These exact items will be moved to the Trash. Space is reclaimed when you empty the "
                   "Trash. "
                   "Until then you can put them back.")),
        textFont(TextStyle::callout), Token::textSecondary);
    explanation->setWordWrap(true);
    header_->addWidget(explanation);
    header_->addSpacing(4);
    return header;
}

// Creates the controls that showPlan and followConfirmationRule work on. Wording that depends on
// the mode is settled here, while the running banner, the visibility of the acknowledgement and
// the confirm button's text are left to showPlan.
QWidget* CleanupPreviewSheet::makeFooter() {
    const bool permanent = isPermanent(request_);
    auto* footer = new QWidget;
    auto* stack = new QVBoxLayout(footer);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(8);
    // Asked once, while the footer is built; later plan changes do not revisit this banner.
    if (!model_.canKeepReports()) {
        // Said before anything is confirmed: afterwards History would simply lack this cleanup.
        auto* noReport = new InfoBanner(
            "exclamationmark.circle",
            qt(permanent
                   ? L("No report of this deletion can be kept: neither the history nor its folder can be "
                       "written.")
                   : L("No report of this cleanup can be kept: neither the history nor its folder can be "
                       "written. The items still go to the Trash, where you can put them back.")));
        noReport->setObjectName("preview.noReport");
        stack->addWidget(noReport);
    }
    // The running banner comes and goes with the plan. A layout of its own holds its place above
    // the acknowledgement, so showPlan can add a new banner without working out a position in the
    // footer.
    bannerSlot_ = new QVBoxLayout;
    bannerSlot_->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(bannerSlot_);

    acknowledge_ = new QCheckBox(qt(L("I have checked the high-risk items and want to remove them")));
    acknowledge_->setObjectName("preview.acknowledge");
    // A tick updates the confirm button first and then looks at the running applications again. If
    // that set has changed, showPlan rebuilds the sheet and applies the confirmation rule once
    // more.
    connect(acknowledge_, &QCheckBox::toggled, this, &CleanupPreviewSheet::followConfirmationRule);
    connect(acknowledge_, &QCheckBox::toggled, this, &CleanupPreviewSheet::followRunningApplications);
    stack->addWidget(acknowledge_);

    // typed_ stays null when items only move to the Trash, so code that reads it has to check for
    // null first.
    if (permanent) {
        auto* row = new QHBoxLayout;
        row->addWidget(
            new TextLabel(qt(L("Type DELETE to confirm:")), textFont(TextStyle::callout), std::nullopt));
        typed_ = new QLineEdit;
        typed_->setObjectName("preview.type");
        typed_->setPlaceholderText(qt(L("DELETE")));
        typed_->setFixedWidth(typedFieldWidth);
        connect(typed_, &QLineEdit::textChanged, this, &CleanupPreviewSheet::followConfirmationRule);
        row->addWidget(typed_);
        row->addStretch(1);
        stack->addLayout(row);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        new TextLabel(qt(L("Recovery: %@", permanent ? L("none after deletion, except from your own backups")
                                                     : L("Put Back from the Trash, or Undo in the results"))),
                      textFont(TextStyle::caption), Token::textSecondary));
    buttons->addStretch(1);
    auto* cancel = new QPushButton(qt(L("Cancel")));
    cancel->setObjectName("preview.cancel");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    // Made without a text, because the label can contain the item count; showPlan sets it before
    // the constructor returns.
    confirm_ = new ProminentButton({}, permanent ? Token::high : Token::accent);
    confirm_->setObjectName("preview.confirm");
    connect(confirm_, &QPushButton::clicked, this, &CleanupPreviewSheet::confirm);
    buttons->addWidget(confirm_);
    stack->addLayout(buttons);
    return footer;
}

// Leaves one item out of the plan. The path, not the row, is remembered, since rows are renumbered
// when the list is rebuilt. Rows out of range and header rows are ignored. The reference into the
// list model is not used after showPlan, which replaces the plan behind it.
void CleanupPreviewSheet::exclude(int row) {
    if (row < 0 || row >= rows_->rowCount()) return;
    const CleanupPreviewListModel::Row& shown = rows_->row(row);
    if (shown.header) return;
    excluded_.insert(rows_->item(shown).path);
    showPlan();
}

// Compares with the set that the last showPlan stored, so the list is not rebuilt when nothing has
// started or quit in the meantime.
void CleanupPreviewSheet::followRunningApplications() {
    if (model_.runningBundleIDs() != running_) showPlan();
}

// ActivationChange is sent both when the window gains and when it loses activation;
// isActiveWindow() keeps only the gain.
void CleanupPreviewSheet::changeEvent(QEvent* event) {
    ModelSheet::changeEvent(event);
    // Back in the sheet, perhaps after quitting an application it named.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) followRunningApplications();
}

// The reduced plan is always derived from the request's plan and the whole excluded_ set, not from
// the plan shown before, so exclusions add up without depending on their order. With 5 items and 2
// excluded paths among them, the list, tiles and button all go to 3.
void CleanupPreviewSheet::showPlan() {
    std::optional<CleanupPlan> reduced = CleanupPreviewRules::reducedPlan(request_.plan, excluded_);
    // Moving the unique_ptr into reduced_ later does not move the plan itself, so the reference
    // given to the list stays valid.
    std::unique_ptr<const CleanupPlan> shown =
        reduced ? std::make_unique<const CleanupPlan>(std::move(*reduced)) : nullptr;
    // The list leaves the previous plan before it is freed.
    running_ = model_.runningBundleIDs();
    rows_->setPlan(shown ? *shown : request_.plan, running_);
    // This frees the previous reduced plan and switches plan() to the new one. Whatever reads
    // plan() below has to come after it, or it would show the figures from before the exclusion.
    reduced_ = std::move(shown);
    showHeaderFigures();

    // deleteLater leaves the old banner alive until control returns to the event loop, so the
    // pointer is cleared at once and is not used again.
    if (banner_ != nullptr) banner_->deleteLater();
    banner_ = nullptr;
    if (const size_t busy = rows_->busyCount(); busy > 0) {
        banner_ = new InfoBanner(
            "play.circle", qt(L("%d items belong to applications that are running. They will be left in "
                                "place until you quit those applications.",
                                static_cast<int64_t>(busy))));
        banner_->setObjectName("preview.running");
        bannerSlot_->addWidget(banner_);
    }
    // Excluding the last high-risk item hides the box but does not untick it; confirm still passes
    // on the state it has.
    acknowledge_->setVisible(plan().highestRisk() == Risk::high);
    if (!isPermanent(request_))
        confirm_->setText(qt(Ln("Move %@ Items to Trash", static_cast<int64_t>(plan().items().size()),
                                ByteFormat::count(static_cast<int64_t>(plan().items().size())))));
    else
        confirm_->setText(qt(L("Delete Permanently")));
    // The label grows and shrinks with the count, so the layout is asked to measure the button
    // again.
    confirm_->updateGeometry();
    followConfirmationRule();
}

// Replaces the whole tile row instead of updating single tiles. It reads plan(), so showPlan calls
// it only after reduced_ has been set.
void CleanupPreviewSheet::showHeaderFigures() {
    if (tileRow_ != nullptr) tileRow_->deleteLater();
    tileRow_ = new QWidget;
    tileRow_->setObjectName("preview.tiles");
    auto* row = new QHBoxLayout(tileRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    const RecoverableEstimate recoverable = plan().recoverable();
    // Equal bounds mean a single figure, captioned as allocated on disk. A minimum of 3 GB with a
    // maximum of 5 GB gets the range caption instead.
    const bool exact = recoverable.minimum == recoverable.maximum;
    row->addWidget(
        new StatTile(qt(L("Items")), qt(ByteFormat::count(static_cast<int64_t>(plan().items().size()))),
                     qt(Ln("%@ files", plan().fileCount(), ByteFormat::count(plan().fileCount())))),
        1, Qt::AlignTop);
    row->addWidget(new StatTile(qt(L("Content size")), qt(ByteFormat::string(plan().logicalSize())),
                                qt(L("Sum of file lengths"))),
                   1, Qt::AlignTop);
    row->addWidget(
        new StatTile(qt(L("Estimated recoverable")), qt(recoverable.text()),
                     qt(exact ? L("Allocated on disk") : L("Range: some files share storage (APFS)"))),
        1, Qt::AlignTop);
    row->addWidget(new StatTile(qt(L("Highest risk")), qt(title(plan().highestRisk())), std::nullopt), 1,
                   Qt::AlignTop);
    header_->addWidget(tileRow_);
}

// Runs after each change of the plan, the tick or the typed text. Without a text field an empty
// string is passed. A plan from which everything was excluded has no items and therefore keeps the
// button disabled.
void CleanupPreviewSheet::followConfirmationRule() {
    confirm_->setEnabled(CleanupPreviewRules::canConfirm(plan(), request_.mode, acknowledge_->isChecked(),
                                                         typed_ != nullptr ? typed_->text() : QString()));
}

// Checks the button again, so that no call gets past the confirmation rule, and hands over plan()
// rather than request_.plan: excluded items must not reach the removal.
void CleanupPreviewSheet::confirm() {
    if (!confirm_->isEnabled()) return;
    model_.confirm(request_, plan(), acknowledge_->isChecked());
}

// The position is in viewport coordinates, which is what indexAt expects and why the viewport, not
// the list, maps it to the screen. Empty space and header rows get no menu.
void CleanupPreviewSheet::showContextMenu(const QPoint& position) {
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid() || rows_->row(index.row()).header) return;
    // popup returns while the menu is still open, so the menu lives on the heap and deletes itself
    // when it closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FileMenu::addItems(*menu, rows_->item(rows_->row(index.row())).path, files_);
    menu->popup(list_->viewport()->mapToGlobal(position));
}

} // namespace pelx
