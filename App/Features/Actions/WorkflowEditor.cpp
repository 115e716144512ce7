/*
 * Edits a private copy of an action in a sheet and hands the result to a callback, once. The name
 * field writes into workflow_ as it changes; adding, removing and dragging change its steps, after
 * which rebuildSteps draws the list anew from them. The list is thus a view of workflow_, except
 * just after a drag, when takeOrderFromList reads the new order back from it. Saving goes through
 * validationMessage, and both ways of closing meet in finish.
 */
#include "Features/Actions/WorkflowEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Actions/WorkflowError.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/ProminentButton.h"
#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "Model/QtText.h"
#include "Platform/WindowCommands.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {
namespace {

/// The name with blanks and tabs trimmed from both ends; line breaks count as text.
bool isBlankName(const QString& name) {
    // True when the name holds nothing but blanks and tabs. The empty name counts as blank too,
    // since all_of holds over no characters; a name of one line break does not.
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

} // namespace

std::vector<WorkflowEditor::Template>
WorkflowEditor::palette(const std::string& home, const std::optional<platform::UserFolders>& folders) {
    // A linked Downloads folder is scanned where it leads.
    const std::optional<std::string> downloads = folders ? folders->downloadsTarget : std::nullopt;
    // The titles stay untranslated keys here and are looked up when the menu is built. Without a
    // known target for the downloads folder, a home of /home/u gives /home/u/Downloads.
    return {
        {textKey("Scan Downloads"), WorkflowStep::scanFolder(downloads.value_or(home + "/Downloads"))},
        {textKey("Scan Home Folder"), WorkflowStep::scanFolder(home)},
        {textKey("Find duplicates (1 MB+)"), WorkflowStep::findDuplicates(1)},
        {textKey("Analyze caches and logs"), WorkflowStep::collectCaches()},
        {textKey("Analyze developer data"), WorkflowStep::collectDeveloperData()},
        {textKey("Collect downloads older than 90 days"), WorkflowStep::collectDownloads(90)},
        {textKey("Review and confirm"), WorkflowStep::review()},
        {textKey("Move to Trash"), WorkflowStep::moveToTrash()},
        {textKey("Create report"), WorkflowStep::report()},
    };
}

// Runs the action's own validation and turns the exception it throws into text. No exception means
// valid, so the rules live in Workflow::validate and only their wording lives here.
std::optional<std::string> WorkflowEditor::validationMessage(const Workflow& workflow) {
    try {
        workflow.validate();
        return std::nullopt;
    } catch (const WorkflowError& error) {
        switch (error.kind()) {
        case WorkflowError::Kind::duplicatesWithoutScan:
            return L("“Find duplicates” needs a scan step before it.");
        case WorkflowError::Kind::removalWithoutReview:
            return L("“Move to Trash” must come right after “Review and confirm”. An action can never remove "
                     "files you have not seen.");
        case WorkflowError::Kind::empty:
            break;
        }
    } catch (const std::exception&) {
    }
    // Reached for the empty kind and for a standard exception that is not a WorkflowError, so that
    // a failed validation always yields a message and never passes for a valid action.
    return L("The action has no step.");
}

WorkflowEditor::WorkflowEditor(Workflow workflow, const std::vector<Template>& palette, Done done,
                               QWidget* parent)
    : QDialog(parent), workflow_(std::move(workflow)), done_(std::move(done)), name_(new QLineEdit),
      steps_(new QListWidget), error_(new QWidget), errorText_(new QLabel),
      save_(new ProminentButton(qt(L("Save")), Token::accent)) {
    setObjectName(QStringLiteral("editor"));
    setWindowModality(Qt::WindowModal);
    // The sheet deletes itself after closing, so the code that opens it must not keep the pointer;
    // ActionsScreen gets its answer through the callback instead.
    setAttribute(Qt::WA_DeleteOnClose);
    // Modal to the window, whose Quit it would block otherwise.
    WindowCommands::shareWith(*this, parent ? parent->window() : nullptr);
    setFixedWidth(520);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(12);
    stack->addWidget(
        new TextLabel(qt(L("Edit action")), textFont(TextStyle::title2, QFont::DemiBold), std::nullopt));

    name_->setObjectName(QStringLiteral("editor.name"));
    name_->setPlaceholderText(qt(L("Name")));
    name_->setAccessibleName(qt(L("Name")));
    // Set before the signal is connected, so filling in the old name does not run the handler. The
    // state of "Save" for this first name is set further down, once the button is configured.
    name_->setText(qt(workflow_.name));
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        workflow_.name = text.toStdString();
        save_->setEnabled(!isBlankName(text));
    });
    stack->addWidget(name_);

    steps_->setObjectName(QStringLiteral("editor.steps"));
    steps_->setFixedHeight(220);
    steps_->setDragDropMode(QAbstractItemView::InternalMove);
    steps_->setDefaultDropAction(Qt::MoveAction);
    steps_->setSelectionMode(QAbstractItemView::SingleSelection);
    // InternalMove makes a drag reorder the list's own rows, so the steps in workflow_ lag behind
    // until takeOrderFromList has run.
    connect(steps_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        // Deferred: the view finishes its own move before the rows are rebuilt.
        QMetaObject::invokeMethod(this, &WorkflowEditor::takeOrderFromList, Qt::QueuedConnection);
    });
    stack->addWidget(steps_);

    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("editor.addStep"));
    add->setText(qt(L("Add Step")));
    add->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(add);
    for (const Template& entry : palette) {
        QAction* item = menu->addAction(qt(L(entry.title)));
        // The step is captured by value: the palette is only borrowed for the constructor and may
        // be a temporary, as it is in ActionsScreen::edit.
        connect(item, &QAction::triggered, this, [this, step = entry.step] {
            // A step goes to the end whatever it is. An order that breaks the rules is allowed
            // while editing and is caught when saving.
            workflow_.steps.push_back(step);
            rebuildSteps();
        });
    }
    add->setMenu(menu);
    stack->addWidget(add, 0, Qt::AlignLeft);

    error_->setObjectName(QStringLiteral("editor.error"));
    auto* errorLine = new QHBoxLayout(error_);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorLine->addWidget(new SymbolView("exclamationmark.circle", Token::high, 16), 0, Qt::AlignTop);
    errorText_->setObjectName(QStringLiteral("editor.errorText"));
    errorText_->setTextFormat(Qt::PlainText);
    errorText_->setWordWrap(true);
    errorText_->setFont(textFont(TextStyle::callout));
    errorLine->addWidget(errorText_, 1);
    error_->hide();
    stack->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(qt(L("Cancel")));
    cancel->setObjectName(QStringLiteral("editor.cancel"));
    // A push button in a dialog is auto-default, so with the focus on it Return would cancel; this
    // leaves Return to "Save".
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &WorkflowEditor::reject);
    buttons->addWidget(cancel);
    save_->setObjectName(QStringLiteral("editor.save"));
    save_->setDefault(true);
    save_->setEnabled(!isBlankName(name_->text()));
    connect(save_, &QPushButton::clicked, this, &WorkflowEditor::save);
    buttons->addWidget(save_);
    stack->addLayout(buttons);

    rebuildSteps();
    // The error text is a plain QLabel with a colour copied into its palette, so it must be
    // coloured again when the appearance changes. The connection ends with the sheet, as this is
    // its context.
    const auto recolour = [this] {
        QPalette colours = errorText_->palette();
        colours.setColor(QPalette::WindowText, tokenColor(Token::high));
        errorText_->setPalette(colours);
    };
    recolour();
    connect(&Appearance::shared(), &Appearance::changed, this, recolour);
}

// QDialog calls this for Escape and for closing the window as well, so overriding it brings those
// paths to the callback along with "Cancel".
void WorkflowEditor::reject() { finish(std::nullopt); }

void WorkflowEditor::save() {
    // Return reaches the default button even while it is disabled in some styles.
    if (!save_->isEnabled()) return;
    // A failed validation leaves the sheet open with its steps as they are, so the user can
    // reorder them and save again.
    if (const std::optional<std::string> message = validationMessage(workflow_)) {
        errorText_->setText(qt(*message));
        error_->show();
        return;
    }
    finish(workflow_);
}

// Takes the callback out of the member and empties it before closing, so a second call finds
// nothing to run and the receiver hears one answer at most. The empty value is assigned because a
// moved-from std::function is not guaranteed to be empty.
void WorkflowEditor::finish(std::optional<Workflow> result) {
    Done done = std::move(done_);
    done_ = {};
    // Qualified because the local variable hides the inherited done(). The sheet closes first, so
    // the callback runs with it already off the screen; its deletion is deferred to the event
    // loop.
    QDialog::done(result ? Accepted : Rejected);
    if (done) done(std::move(result));
}

// Throws away the rows and builds them from workflow_.steps, which renumbers them and renews the
// indices that the rows and their buttons carry. Call it after a change to the steps.
void WorkflowEditor::rebuildSteps() {
    steps_->clear();
    for (size_t i = 0; i < workflow_.steps.size(); ++i) {
        auto* item = new QListWidgetItem(steps_);
        // The step's index at this rebuild. It travels with the item in a drag, which is how
        // takeOrderFromList knows which step a row stands for.
        item->setData(Qt::UserRole, qulonglong(i));
        // The item has no text of its own, since the row widget draws it, so the title is given to
        // assistive technology separately.
        item->setData(Qt::AccessibleTextRole, qt(workflow_.steps[i].title()));
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 2, 6, 2);
        line->addWidget(new TextLabel(qt(L("%lld.", int64_t(i + 1))),
                                      textFont(TextStyle::body, std::nullopt, true), Token::textTertiary));
        line->addWidget(
            new TextLabel(qt(workflow_.steps[i].title()), textFont(TextStyle::body), std::nullopt), 1);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("editor.removeStep"));
        remove->setAutoRaise(true);
        remove->setIcon(Symbols::icon("minus.circle", tokenColor(Token::textSecondary), 16));
        remove->setAccessibleName(qt(L("Remove step")));
        remove->setToolTip(remove->accessibleName());
        // Queued because rebuildSteps clears the list, and with it the row that holds this button,
        // while the click would still be in progress.
        connect(
            remove, &QToolButton::clicked, this,
            [this, i] {
                workflow_.steps.erase(workflow_.steps.begin() + std::ptrdiff_t(i));
                rebuildSteps();
            },
            Qt::QueuedConnection);
        line->addWidget(remove);
        // The list does not measure an item's widget, so without this hint the row would not get
        // the widget's height.
        item->setSizeHint(row->sizeHint());
        steps_->setItemWidget(item, row);
    }
}

// Reads the stored indices from top to bottom and picks the steps in that order. With steps A, B,
// C and C dragged to the top, the rows hold 2, 0, 1 and the result is C, A, B.
void WorkflowEditor::takeOrderFromList() {
    std::vector<WorkflowStep> reordered;
    for (int row = 0; row < steps_->count(); ++row)
        reordered.push_back(workflow_.steps.at(steps_->item(row)->data(Qt::UserRole).toULongLong()));
    workflow_.steps = std::move(reordered);
    // Makes the indices 0, 1, 2 again; without it the next drag would look up old indices in the
    // new order.
    rebuildSteps();
}

} // namespace pelx
