/*
 * Shows the actions as a grid of cards with the log of a run below, and passes what the user asks
 * for to AppModel. Nothing is patched in place: a model signal makes rebuildCards or rebuildLog
 * build a new widget and put it in its ContentSlot. Clicks go the other way, to the model's run
 * and deleteWorkflow, or to an editor sheet whose result goes to save. A rebuild replaces the
 * buttons and menus just clicked, so those on the cards connect queued.
 */
#include "Features/Actions/ActionsScreen.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTime>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <chrono>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/Card.h"
#include "DesignSystem/Components/ProminentButton.h"
#include "DesignSystem/Components/SectionTitle.h"
#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Components/TextLine.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "Features/Actions/WorkflowEditor.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/ContentSlot.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {
namespace {

/// A new action: a fresh upper-case UUID, the default name, no steps.
Workflow newWorkflow() {
    return {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(),
            L("My action"),
            {},
            false};
}

// The row comes back without a parent; rebuildLog adds it to a layout, which then gives it one.
// The message takes the spare width and wraps, while the number and the time keep to the top,
// beside its first line.
QWidget* logRow(const WorkflowEvent& event) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // Steps count from 0 in the event and from 1 on screen, as on the cards: step 0 shows as 1.
    auto* step = new TextLabel(qt(L("%lld", int64_t(event.step) + 1)),
                               textFont(TextStyle::caption, std::nullopt, true), Token::textTertiary);
    step->setFixedWidth(18);
    step->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(step, 0, Qt::AlignTop);
    auto* message = new TextLabel(qt(event.message), textFont(TextStyle::callout), std::nullopt);
    message->setWordWrap(true);
    line->addWidget(message, 1);
    // The event holds a time point and Qt wants milliseconds since the epoch; fromMSecsSinceEpoch
    // then gives the local time of day.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(event.date.time_since_epoch()).count();
    const QString time = ActionsScreen::logTime(QDateTime::fromMSecsSinceEpoch(ms).time(), QLocale());
    line->addWidget(
        new TextLabel(time, textFont(TextStyle::caption, std::nullopt, true), Token::textTertiary), 0,
        Qt::AlignTop);
    return row;
}

} // namespace

// Copies the locale's long time format without its zone fields and formats with the rest: "h:mm:ss
// AP t" becomes "h:mm:ss AP". Working from the locale's own format keeps its field order,
// separators and 12 or 24 hour clock.
QString ActionsScreen::logTime(QTime time, const QLocale& locale) {
    // The long style is the one with seconds; its "t" fields are the zone.
    QString format;
    bool quoted = false;
    for (const QChar c : locale.timeFormat(QLocale::LongFormat)) {
        // Text between single quotes is literal in a Qt format, so a "t" inside it is a letter to
        // keep and not the zone. The quotes themselves are copied too, or the literal would be
        // read as fields.
        if (c == u'\'') quoted = !quoted;
        if (quoted || c != u't') format += c;
    }
    // Removing the zone leaves the blank that stood before or after it, which trimmed() takes off.
    return locale.toString(time, format.trimmed());
}

ActionsScreen::ActionsScreen(AppModel& model, QWidget* parent)
    : ScreenColumn(parent), model_(model), cards_(new ContentSlot), log_(new ContentSlot) {
    auto* header = new QHBoxLayout;
    header->addWidget(
        new SectionTitle(qt(L("Pelx Clean Actions")),
                         qt(L("Reusable sequences of real operations. A step that removes files can only "
                              "follow a review step, and the review always shows you the exact list."))),
        1, Qt::AlignTop);
    auto* create = new QPushButton(qt(L("New Action…")));
    create->setObjectName(QStringLiteral("actions.new"));
    connect(create, &QPushButton::clicked, this, [this] { edit(newWorkflow()); });
    header->addWidget(create, 0, Qt::AlignTop);
    column()->addLayout(header);
    // The refusal is both the reason shown and the switch: while there is one, a new action could
    // not be stored, so the button is off and its tooltip and the notice say why.
    if (const OptionalText refusal = model_.historyWriteRefusal()) {
        create->setEnabled(false);
        create->setToolTip(qt(*refusal));
        auto* notice = new TextLabel(qt(L("Actions cannot be saved, changed or deleted. %@", *refusal)),
                                     textFont(TextStyle::callout), Token::textSecondary);
        notice->setObjectName(QStringLiteral("actions.readOnly"));
        notice->setWordWrap(true);
        column()->addWidget(notice);
    }
    column()->addWidget(cards_);
    column()->addWidget(log_);
    column()->addStretch(1);
    // Must come before rebuildCards, which divides by columns_; the member starts at 0.
    columns_ = columnsForWidth();
    rebuildCards();
    rebuildLog();
    // A change in the list and a change of the running action both alter the cards, the second
    // through the busy bar and the "Run" buttons, so they share one rebuild.
    connect(&model_, &AppModel::workflowsChanged, this, &ActionsScreen::rebuildCards);
    connect(&model_, &AppModel::runningWorkflowChanged, this, &ActionsScreen::rebuildCards);
    connect(&model_, &AppModel::workflowEventsChanged, this, &ActionsScreen::rebuildLog);
}

// n cards take n * 330 + (n - 1) * 16 pixels, so adding one gap to the width and dividing by 346
// gives how many fit. A viewport of 1000 leaves 952, and 968 / 346 is 2. The cap of 1100 gives
// 1116 / 346, so there are at most 3 columns. The result is at least 1 however narrow the window
// is, as rebuildCards divides by it.
int ActionsScreen::columnsForWidth() const {
    const int available = viewport()->width() - 48;
    return std::max(1, (std::min(available, 1100) + 16) / (minimumCardWidth + 16));
}

void ActionsScreen::resizeEvent(QResizeEvent* event) {
    ScreenColumn::resizeEvent(event);
    // Rebuilds only when the number of columns changes. Other resizes are left to the grid's
    // stretch, so dragging the window's edge does not recreate the cards at each step.
    if (const int columns = columnsForWidth(); columns != columns_) {
        columns_ = columns;
        rebuildCards();
    }
}

// Fills the grid row by row: with 3 columns, the card at index 4 goes to row 1, column 1. The old
// grid, with its cards and menus, gives way to the new one at setContent.
void ActionsScreen::rebuildCards() {
    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(16);
    const WorkflowList& workflows = model_.workflows();
    for (size_t i = 0; i < workflows.size(); ++i)
        cells->addWidget(card(workflows[i]), int(i) / columns_, int(i) % columns_, Qt::AlignTop);
    // Equal stretch for the columns in use, also those without a card, so a lone card stays one
    // column wide instead of filling the row.
    for (int column = 0; column < columns_; ++column) cells->setColumnStretch(column, 1);
    cards_->setContent(grid);
}

// Builds one card from the action and from the model's state at this moment. The handlers capture
// the action by value, because the reference points into the model's list, which may have changed
// by the time of a click.
QWidget* ActionsScreen::card(const Workflow& workflow) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(new SymbolView("bolt.fill", Token::accent, 16));
    header->addWidget(new TextLabel(qt(workflow.name), textFont(TextStyle::headline), std::nullopt), 1);
    // A built-in action gets no menu, so it can be neither edited nor deleted from here.
    if (!workflow.builtIn) {
        auto* more = new QToolButton;
        more->setObjectName(qt("actions.more." + workflow.id));
        more->setAutoRaise(true);
        more->setIcon(Symbols::icon("ellipsis.circle", tokenColor(Token::textSecondary), 18));
        more->setAccessibleName(qt(L("More")));
        more->setToolTip(more->accessibleName());
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        auto* menu = new QMenu(more);
        menu->setObjectName(qt("actions.menu." + workflow.id));
        // Queued: both rebuild the card grid, which owns this menu.
        connect(
            menu->addAction(qt(L("Edit…"))), &QAction::triggered, this, [this, workflow] { edit(workflow); },
            Qt::QueuedConnection);
        connect(
            menu->addAction(qt(L("Delete"))), &QAction::triggered, this,
            [this, workflow] { remove(workflow); }, Qt::QueuedConnection);
        more->setMenu(menu);
        // Both menu commands write to the store, so the menu is closed off under the same refusal
        // that disables "New Action…".
        more->setEnabled(!model_.historyWriteRefusal());
        header->addWidget(more);
    }
    stack->addLayout(header);

    for (size_t i = 0; i < workflow.steps.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new TextLabel(qt(L("%lld.", int64_t(i + 1))),
                                      textFont(TextStyle::caption, std::nullopt, true), Token::textTertiary));
        const WorkflowStep& step = workflow.steps[i];
        // One line whatever the card's width: a folder's path gives way in its middle, keeping
        // the folder's own name, and shows whole in the tooltip.
        auto* title = new TextLine(qt(step.title()));
        title->setTextFont(textFont(TextStyle::callout));
        if (step.kind() == WorkflowStep::Kind::review) title->setToken(Token::accentSecondary);
        if (step.kind() == WorkflowStep::Kind::scanFolder) {
            title->setElide(Qt::ElideMiddle);
            title->setToolTip(qt(step.path()));
        }
        line->addWidget(title, 1);
        stack->addLayout(line);
    }

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    const OptionalText& running = model_.runningWorkflow();
    // The busy bar appears on the card whose id is the running one; the range of 0 to 0 below
    // makes it an endless animation, as no progress is known here.
    if (running && *running == workflow.id) {
        auto* busy = new QProgressBar;
        busy->setObjectName(QStringLiteral("actions.running"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(60, 8);
        footer->addWidget(busy);
    }
    auto* run = new ProminentButton(qt(L("Run")), Token::accent);
    run->setObjectName(qt("actions.run." + workflow.id));
    // Tests whether an action is running at all, not which one, so one run disables the button on
    // all the cards.
    run->setEnabled(!running);
    // Queued because a runningWorkflowChanged sent from within run() would rebuild the cards and
    // replace this button while its click is still being handled.
    connect(
        run, &QPushButton::clicked, this, [this, workflow] { model_.run(workflow); }, Qt::QueuedConnection);
    footer->addWidget(run);
    stack->addLayout(footer);

    auto* card = new Card(content, 16);
    card->setObjectName(qt("actions.card." + workflow.id));
    return card;
}

void ActionsScreen::rebuildLog() {
    const WorkflowEventList& events = model_.workflowEvents();
    if (events.empty()) {
        // The slot gets an empty widget so that the rows of an earlier run are dropped, not merely
        // hidden.
        log_->setContent(new QWidget);
        log_->hide();
        return;
    }
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(new SectionTitle(qt(L("Last run")), std::nullopt));
    for (const WorkflowEvent& event : events) stack->addWidget(logRow(event));
    auto* card = new Card(content, 16);
    card->setObjectName(QStringLiteral("actions.log"));
    log_->setContent(card);
    log_->show();
}

// Opens one sheet at a time: editing_ is set here and cleared by the sheet's callback, which comes
// for "Cancel" as well as for "Save". A call in between does nothing, which also covers queued
// "Edit…" commands that arrive late.
void ActionsScreen::edit(const Workflow& workflow) {
    if (editing_) return;
    editing_ = true;
    // The sheet belongs to the window; the screen may be gone when it closes.
    auto* editor = new WorkflowEditor(
        workflow, WorkflowEditor::palette(model_.ownHome(), model_.ownUserFolders()),
        [self = QPointer(this), model = &model_](std::optional<Workflow> edited) {
            // The screen is reached through a QPointer, since it may be deleted first; the edit is
            // saved even then. The model is held as a plain pointer and must outlive the sheet.
            if (self) self->editing_ = false;
            if (edited) model->save(*edited);
        },
        window());
    editor->open();
}

// Leaves the cards alone: they are rebuilt when the model signals workflowsChanged.
void ActionsScreen::remove(const Workflow& workflow) { model_.deleteWorkflow(workflow.id); }

} // namespace pelx
