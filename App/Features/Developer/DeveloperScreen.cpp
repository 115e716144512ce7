/*
 * Shows developer data, build folders and reported-only locations from the model in one list, and
 * asks for the developer data when the screen appears. Changes to any of the three lists or to the
 * phase schedule the same rebuild(), which reads everything again.
 */
#include "Features/Developer/DeveloperScreen.h"

#include "Features/Developer/DeveloperSections.h"
#include "Model/AppModel.h"
#include "ScreenParts/Candidates/CandidateHeader.h"
#include "ScreenParts/Candidates/CandidateList.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

DeveloperScreen::DeveloperScreen(const ScreenContext& context, QWidget* parent)
    : CandidateScreen(
          context, QString::fromStdString(L("Developer Cleanup Lab")),
          QString::fromStdString(L("Build products, package caches and device support files, each "
                                   "with what it costs to regenerate. Simulators, runtimes and "
                                   "toolchains are never removed here.")),
          [&model = context.model] { model.loadDeveloper(true); }, "developer.list", parent) {
    // The loop deduces one type for all four signals, so a signal with other parameters cannot
    // join this list and needs its own connect().
    for (const auto changed : {&AppModel::developerChanged, &AppModel::buildArtifactsChanged,
                               &AppModel::developerHintsChanged, &AppModel::developerPhaseChanged})
        connect(&model(), changed, this, &DeveloperScreen::scheduleRebuild);
    rebuild();
}

void DeveloperScreen::showEvent(QShowEvent* event) {
    CandidateScreen::showEvent(event);
    model().loadDeveloper(false);
}

void DeveloperScreen::rebuild() {
    const AppModel& m = model();
    // A copy, because the build folders are appended to it for the header; the model's own list
    // stays as it is, and the sections below are made from the separate lists.
    CleanupItemList items = m.developer();
    items.insert(items.end(), m.buildArtifacts().begin(), m.buildArtifacts().end());
    header().setItems(std::move(items));
    header().setPhase(m.developerPhase());
    list().setSections(developerSections(m.developer(), m.buildArtifacts(), m.developerHints()));
    // Hints count here although the header does not get them: with no items but one hint, the list
    // still has a section to show.
    const bool nothing = m.developer().empty() && m.buildArtifacts().empty() && m.developerHints().empty();
    if (nothing && m.developerPhase() == TaskPhase::done())
        showContent(Empty{"hammer", L("No developer data found"),
                          L("None of the known developer tool locations holds data on this Mac.")});
    else
        showContent(std::nullopt);
}

} // namespace pelx
