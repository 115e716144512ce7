/*
 * Shows the Downloads entries that pass the "Added" picker, grouped by kind, and loads them when
 * the screen appears. A new choice in the picker schedules the same rebuild() as a change in the
 * model; it filters the entries the model already holds and starts no load. Failures and empty
 * results replace the list with an empty state.
 */
#include "Features/Downloads/DownloadsScreen.h"

#include <QComboBox>
#include <QHBoxLayout>

#include "DesignSystem/Components/TextLabel.h"
#include "Features/Downloads/DownloadFilter.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/Candidates/CandidateHeader.h"
#include "ScreenParts/Candidates/CandidateList.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// The picker's texts, in the order of `DownloadFilter::choices`.
std::string choiceTitle(int days) {
    // The default covers 0 and also any number without a text of its own, so a new entry in the
    // choices needs a case here.
    switch (days) {
    case 30:
        return L("More than 30 days ago");
    case 90:
        return L("More than 90 days ago");
    case 365:
        return L("More than 1 year ago");
    default:
        return L("Any time");
    }
}

/// The empty state of a failed load: its title says what happened, the model's message why.
CandidateScreen::Empty failedState(std::optional<DownloadsFolder::Problem::Kind> problem,
                                   const std::string& message) {
    using Kind = DownloadsFolder::Problem::Kind;
    // A failure for which the model names no problem is treated as unreadable.
    switch (problem.value_or(Kind::unreadable)) {
    case Kind::withheld:
        return {"hand.raised", L("Nothing is offered from Downloads"), message};
    case Kind::missing:
        return {"questionmark.folder", L("Downloads is missing"), message};
    // Leaves the switch for the return below, which also serves as the function's final return.
    // Having no default lets the compiler warn when a kind is added.
    case Kind::unreadable:
        break;
    }
    return {"lock", L("Downloads is not readable"), message};
}

} // namespace

DownloadsScreen::DownloadsScreen(const ScreenContext& context, QWidget* parent)
    : CandidateScreen(
          context, qt(L("Downloads & Archives")),
          qt(L("Installers, disk images, archives and incomplete downloads in your Downloads folder. "
               "Everything here is “review required”: only you know what you still need.")),
          [&model = context.model] { model.loadDownloads(true); }, "downloads.list", parent) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 8);
    auto* picker = new QWidget;
    picker->setFixedWidth(280);
    auto* labelled = new QHBoxLayout(picker);
    labelled->setContentsMargins(0, 0, 0, 0);
    labelled->addWidget(new TextLabel(qt(L("Added")), textFont(TextStyle::body), std::nullopt));
    added_ = new QComboBox;
    added_->setObjectName("downloads.added");
    added_->setAccessibleName(qt(L("Added")));
    // The days travel as the item's data, and rebuild() reads them from there, so the filter
    // depends on neither the text nor the position.
    for (const int days : DownloadFilter::choices) added_->addItem(qt(choiceTitle(days)), days);
    labelled->addWidget(added_, 1);
    row->addWidget(picker);
    row->addStretch(1);
    insertBar(bar);

    // Connected after the picker is filled, because adding the first item already moves the
    // current index from -1 to 0 and would emit this signal.
    connect(added_, &QComboBox::currentIndexChanged, this, &DownloadsScreen::scheduleRebuild);
    connect(&model(), &AppModel::downloadsChanged, this, &DownloadsScreen::scheduleRebuild);
    connect(&model(), &AppModel::downloadsPhaseChanged, this, &DownloadsScreen::scheduleRebuild);
    // Needs `added_` with its items in place, since rebuild() reads the current choice from it.
    rebuild();
}

void DownloadsScreen::showEvent(QShowEvent* event) {
    CandidateScreen::showEvent(event);
    model().loadDownloads(false);
}

void DownloadsScreen::rebuild() {
    // Taken once, so that the filter and the candidates of one rebuild agree on the time.
    const Date now = std::chrono::system_clock::now();
    const TaskPhase& phase = model().downloadsPhase();
    const std::vector<CandidateSection> sections = DownloadFilter::sections(
        DownloadFilter::passing(model().downloads(), added_->currentData().toInt(), now), now);
    CleanupItemList items;
    // The header's items are collected from the sections, so it covers only entries that pass the
    // filter, in the order of the list.
    for (const CandidateSection& section : sections)
        items.insert(items.end(), section.items.begin(), section.items.end());
    // Read before `items` is moved into the header.
    const bool nothing = items.empty();
    header().setItems(std::move(items));
    header().setPhase(phase);
    list().setSections(sections);
    // Tested first, so a failed load shows its reason even if the model still holds entries. Only
    // the kind is compared, because a failed phase also carries a message.
    if (phase.kind() == TaskPhase::Kind::failed)
        showContent(failedState(model().downloadsProblem(), phase.message()));
    else if (phase == TaskPhase::done() && nothing)
        showContent(Empty{"arrow.down.circle", L("Nothing here"),
                          L("The Downloads folder has no item matching this filter.")});
    else
        showContent(std::nullopt);
}

} // namespace pelx
