/*
 * Shows the list of report kinds beside the chosen report, both rebuilt from the model on demand.
 * Model signals start a zero-length timer whose timeout runs refresh(), while a new choice in the
 * list rebuilds only the detail. refreshDetail() then takes one of three ways: a background read
 * of the scan tree, a wait for a run's records, or an immediate build; showReading() fills the
 * pane during the first two and showReport() ends them. `selected_` and `format_` live in the
 * screen and not in the widgets, because the widgets are thrown away at each rebuild.
 */
#include "Features/Reports/ReportsScreen.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/BusyBar.h"
#include "DesignSystem/Components/Divider.h"
#include "DesignSystem/Components/EmptyState.h"
#include "DesignSystem/Components/ProminentButton.h"
#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/TextStyle.h"
#include "Features/Reports/ReportKinds.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/ContentSlot.h"
#include "ScreenParts/SegmentedPicker.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {
namespace {

// An unavailable kind is dimmed and gets a second line with what it needs, but it can still be
// selected; the detail then shows the same need.
QWidget* kindRow(const ReportKind& kind) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(8);
    auto* symbol = new SymbolView(kind.symbol, kind.available ? Token::accent : Token::textTertiary, 18);
    symbol->setFixedWidth(22);
    line->addWidget(symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new TextLabel(qt(kind.title), textFont(TextStyle::body),
                                   kind.available ? std::nullopt : std::optional(Token::textTertiary)));
    if (!kind.available)
        texts->addWidget(new TextLabel(qt(kind.needs), textFont(TextStyle::caption), Token::textTertiary));
    line->addLayout(texts, 1);
    // The row lies on top of its list item. Letting mouse events pass through it is what allows a
    // click to reach the list and select the item.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

} // namespace

ReportsScreen::ReportsScreen(const ScreenContext& context, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), model_(context.model), files_(context.files),
      kinds_(new QListWidget), detail_(new ContentSlot), refreshTimer_(new QTimer(this)) {
    setChildrenCollapsible(false);
    kinds_->setObjectName(QStringLiteral("reports.kinds"));
    kinds_->setSelectionMode(QAbstractItemView::SingleSelection);
    kinds_->setMinimumWidth(250);
    kinds_->setMaximumWidth(340);
    kinds_->setFrameShape(QFrame::NoFrame);
    detail_->setMinimumWidth(480);
    addWidget(kinds_);
    addWidget(detail_);
    // Gives extra width to the detail pane, at index 1, when the window grows.
    setStretchFactor(1, 1);
    setSizes({280, 800});

    connect(kinds_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = kinds_->selectedItems();
        // One kind is always selected: clearing the selection puts the last choice back.
        if (chosen.isEmpty()) {
            refreshKinds();
            return;
        }
        const std::string id = chosen.front()->data(Qt::UserRole).toString().toStdString();
        // Choosing the same kind again would only repeat the build, so it is ignored.
        if (id == selected_) return;
        // Must be set before refreshDetail(), which reads it to know what to build.
        selected_ = id;
        refreshDetail();
    });

    // At interval 0 the timer fires when control is back in the event loop. start() on a running
    // timer restarts it, so ten signals in a row still give one timeout.
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &ReportsScreen::refresh);
    for (auto signal :
         {&AppModel::scanChanged, &AppModel::duplicatesChanged, &AppModel::similarChanged,
          &AppModel::cachesPhaseChanged, &AppModel::cachesChanged, &AppModel::developerPhaseChanged,
          &AppModel::developerChanged, &AppModel::buildArtifactsChanged, &AppModel::selectedAppChanged,
          &AppModel::appsChanged, &AppModel::associatedChanged, &AppModel::operationsChanged,
          &AppModel::runsChanged, &AppModel::samplesChanged, &AppModel::volumesChanged,
          &AppModel::fullDiskAccessChanged, &AppModel::lastExportChanged})
        connect(&model_, signal, this, &ReportsScreen::scheduleRefresh);
    // The preview's background is set when it is built.
    connect(&Appearance::shared(), &Appearance::changed, this, &ReportsScreen::scheduleRefresh);
    // The first fill is direct, so the screen has content before any signal arrives.
    refresh();
}

void ReportsScreen::scheduleRefresh() { refreshTimer_->start(); }

void ReportsScreen::refresh() {
    refreshKinds();
    refreshDetail();
}

void ReportsScreen::refreshKinds() {
    // Clearing the list and selecting an item would both emit itemSelectionChanged. The handler
    // answers an empty selection by calling this method, so without the blocker clear() would lead
    // straight back here.
    const QSignalBlocker quiet(kinds_);
    kinds_->clear();
    for (const ReportKind& kind : ReportKinds::all(model_)) {
        // Passing the list to the constructor also appends the item to it.
        auto* item = new QListWidgetItem(kinds_);
        item->setData(Qt::UserRole, qt(kind.id));
        // The item has no text of its own, as the row widget shows it all, so assistive tools are
        // given the title and, if unavailable, the need.
        item->setData(Qt::AccessibleTextRole,
                      qt(kind.available ? kind.title : kind.title + ", " + kind.needs));
        QWidget* row = kindRow(kind);
        // The item does not take its size from the widget laid over it; without this hint the row
        // would be cut to the height of an item without text.
        item->setSizeHint(row->sizeHint());
        kinds_->setItemWidget(item, row);
        if (kind.id == selected_) item->setSelected(true);
    }
}

void ReportsScreen::refreshDetail() {
    // Each call makes earlier background reads stale. If "overview" is requested as 5 and
    // "largest" then raises the counter to 6, the overview's report arrives with 5 and is dropped
    // instead of covering the newer choice.
    const int generation = ++detailGeneration_;
    const Date now = std::chrono::system_clock::now();
    if (auto make = ReportKinds::treeReport(model_, selected_, now)) {
        showReading();
        // The read can outlast the screen. The QPointer becomes null when the screen is destroyed,
        // so it is tested before any member is touched.
        model_.readTree(std::move(make), [self = QPointer(this), generation](const Report& report) {
            if (self && self->detailGeneration_ == generation) self->showReport(report);
        });
        return;
    }
    // The model says when the records arrive (`operationsChanged`), which refreshes this.
    if (const std::optional<std::string> run = ReportKinds::recordsToRead(model_, selected_)) {
        // insert() reports true only for an id not yet in the set, so each run is requested once.
        // If it was asked for before and is no longer being read, control goes on to build(),
        // which ends in the empty state when the records are still not held.
        if (asked_.insert(*run).second) model_.readReport(*run);
        if (model_.readingReport(*run)) return showReading();
    }
    showReport(ReportKinds::build(model_, selected_, now));
}

void ReportsScreen::showReading() {
    auto* centred = new QWidget;
    (new QVBoxLayout(centred))->addWidget(makeBusyBar(QStringLiteral("reports.reading")), 0, Qt::AlignCenter);
    detail_->setContent(centred);
}

void ReportsScreen::showReport(const std::optional<Report>& report) {
    if (!report) {
        std::string needs;
        // The text is looked up afresh, since the report says only that it is missing and not why.
        // It is the same text the list shows for this kind.
        for (const ReportKind& kind : ReportKinds::all(model_))
            if (kind.id == selected_) needs = kind.needs;
        auto* empty = new EmptyState("doc.richtext", qt(L("Nothing to report yet")), qt(needs));
        empty->setObjectName(QStringLiteral("reports.empty"));
        detail_->setContent(empty);
        return;
    }
    auto* page = new QWidget;
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(header());
    stack->addWidget(makeDivider());
    auto* preview = new QPlainTextEdit;
    preview->setObjectName(QStringLiteral("reports.preview"));
    preview->setReadOnly(true);
    // Set after setReadOnly(), which changes these flags itself; keyboard selection is added so
    // that the preview can be copied without a mouse.
    preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    preview->setFrameShape(QFrame::NoFrame);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings its own size; it is replaced by the callout size to fit the
    // texts around it.
    mono.setPointSizeF(textFont(TextStyle::callout).pointSizeF());
    preview->setFont(mono);
    preview->document()->setDocumentMargin(16);
    QPalette colours = preview->palette();
    colours.setColor(QPalette::Base, tokenColor(Token::surface));
    preview->setPalette(colours);
    // Only the preview is shortened; an export hands the whole report to the model.
    preview->setPlainText(qt(ReportKinds::previewText(report->markdown())));
    stack->addWidget(preview, 1);
    detail_->setContent(page);
}

// Made only for a report that exists, so neither the reading nor the empty state offers a format
// or an export.
QWidget* ReportsScreen::header() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    std::vector<Segment> formats;
    for (const ReportFormat format : allReportFormats)
        formats.push_back({qt(std::string(title(format))), int(format)});
    // The picker is rebuilt with each detail, so it starts from `format_` to keep the user's
    // choice. A change only stores the new format: the preview is Markdown whatever the format,
    // and the value is read at export.
    row->addWidget(segmentedPicker(QStringLiteral("reports.format"), qt(L("Format")), 330, formats,
                                   int(format_), [this](int format) { format_ = ReportFormat(format); }));
    row->addStretch(1);
    if (const OptionalText& exported = model_.lastExport()) {
        // Only the last part of the path goes on the button: "/tmp/Storage.pdf" gives "Show
        // Storage.pdf".
        const std::string name = std::filesystem::path(*exported).filename().string();
        auto* show = new QPushButton(qt(L("Show %@", name)));
        show->setObjectName(QStringLiteral("reports.showExport"));
        show->setFlat(true);
        show->setToolTip(qt(L("Reveal in Finder")));
        // The path is copied because the model's last export may be another by the time of the
        // click. The reveal action is optional and is called only when set.
        connect(show, &QPushButton::clicked, this, [this, path = *exported] {
            if (files_.reveal) files_.reveal(path);
        });
        row->addWidget(show);
    }
    auto* exportButton = new ProminentButton(qt(L("Export…")), Token::accent);
    exportButton->setObjectName(QStringLiteral("reports.export"));
    connect(exportButton, &QPushButton::clicked, this, [this] {
        // Built again now: every kind but the overview and cleanup reports is dated at the export.
        if (const std::optional<Report> report =
                ReportKinds::build(model_, selected_, std::chrono::system_clock::now()))
            model_.exportReport(*report, format_);
    });
    row->addWidget(exportButton);
    return bar;
}

} // namespace pelx
