/*
 * Shows the model's leftovers as one section without a header, with a bar for a note above it and
 * an empty state in its place when there is nothing to list. Model signals schedule rebuild(),
 * which derives header, list, note and empty state afresh from the model. This code starts a
 * search only through the two actions it hands to the base class.
 */
#include "Features/Applications/LeftoversTab.h"

#include <QVBoxLayout>

#include "DesignSystem/Components/InfoBanner.h"
#include "Model/AppModel.h"
#include "ScreenParts/Candidates/CandidateHeader.h"
#include "ScreenParts/Candidates/CandidateList.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

LeftoversTab::LeftoversTab(const ScreenContext& context, QWidget* parent)
    : CandidateScreen(
          context, QString::fromStdString(L("Leftover Files")),
          QString::fromStdString(
              L("Library items named after an application identifier for which no installed application was "
                "found. This is an inference from names: command-line tools, plug-ins and apps on other "
                "volumes "
                "can look like leftovers. Review each one.")),
          [&model = context.model] { model.loadLeftovers(); }, QStringLiteral("leftovers.list"), parent),
      noteBar_(new QWidget) {
    auto* padding = new QVBoxLayout(noteBar_);
    padding->setContentsMargins(16, 0, 16, 8);
    // The bar has a bottom margin of 8, so it would take up room even without a note; showNote()
    // makes it visible when there is one.
    noteBar_->hide();
    insertBar(noteBar_);
    // The capture refers to the model itself and not to `context`, so the action stays usable
    // after the constructor's argument is gone.
    setEmptyAction([&model = context.model] { model.loadLeftovers(); });
    connect(&model(), &AppModel::leftoversChanged, this, &LeftoversTab::scheduleRebuild);
    connect(&model(), &AppModel::leftoversPhaseChanged, this, &LeftoversTab::scheduleRebuild);
    rebuild();
}

void LeftoversTab::rebuild() {
    const TaskPhase& phase = model().leftoversPhase();
    CleanupItemList items;
    for (const Leftover& leftover : model().leftovers()) items.push_back(leftover.cleanupItem());
    // Read before `items` is moved into the section below; the header is given its own copy for
    // the same reason.
    const bool nothing = items.empty();
    header().setItems(items);
    header().setPhase(phase);
    list().setSections({CandidateSection{.header = {}, .items = std::move(items), .hints = {}}});
    // Listed items of a search that could not read everything: the note says what was not read.
    const bool partial = !nothing && phase != TaskPhase::idle() && !model().leftoversComplete();
    // With nothing listed the note is left out here, because emptyMessage() puts it into the empty
    // state instead.
    showNote(partial ? model().leftoversNote() : std::string());
    // Idle means that no search has run, so the button to start one is offered. An empty result
    // counts only once the phase is done; in every other case the list itself is shown.
    if (phase == TaskPhase::idle())
        showContent(Empty{"questionmark.folder", L("Look for leftover files"),
                          L("Compares identifiers found in your Library with the installed applications.")},
                    L("Search"));
    else if (phase == TaskPhase::done() && nothing)
        showContent(Empty{"checkmark.seal", L("No likely leftovers"), emptyMessage()});
    else
        showContent(std::nullopt);
}

void LeftoversTab::showNote(const std::string& note) {
    // An unchanged note keeps its banner across rebuilds. `shownNote_` starts out empty, so a
    // first empty note returns here and the bar stays hidden as the constructor left it.
    if (note == shownNote_) return;
    shownNote_ = note;
    // The old banner lives on until control is back in the event loop, so `note_` is cleared at
    // once and no longer refers to it.
    if (note_ != nullptr) note_->deleteLater();
    note_ = nullptr;
    if (!note.empty()) {
        note_ = new InfoBanner("exclamationmark.circle", QString::fromStdString(note));
        note_->setObjectName(QStringLiteral("leftovers.note"));
        noteBar_->layout()->addWidget(note_);
    }
    noteBar_->setVisible(note_ != nullptr);
}

std::string LeftoversTab::emptyMessage() {
    const std::string& note = model().leftoversNote();
    // A search that could not check everything must not claim that everything matches.
    if (!model().leftoversComplete()) return note;
    const std::string matches =
        L("Every identifier found in your Library matches an installed application or its vendor.");
    // After a complete search a note is only an addition: it follows the statement that everything
    // matches, after a space.
    return note.empty() ? matches : matches + " " + note;
}

} // namespace pelx
