/*
 * Shows the model's caches by category and loads them when the screen appears. The action given to
 * the base class passes true to loadCaches(), showing the screen passes false. Model signals
 * schedule rebuild(), which fills header, list and empty state from the model.
 */
#include "Features/Caches/CachesScreen.h"

#include "Features/Caches/CacheSections.h"
#include "Model/AppModel.h"
#include "ScreenParts/Candidates/CandidateHeader.h"
#include "ScreenParts/Candidates/CandidateList.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

CachesScreen::CachesScreen(const ScreenContext& context, QWidget* parent)
    : CandidateScreen(
          context, QString::fromStdString(L("Caches & Logs")),
          QString::fromStdString(
              L("Recreatable data in documented locations. Apple system caches and caches that hold "
                "application state are never listed. Removing caches does not make a Mac faster; it "
                "returns space that applications may use again.")),
          [&model = context.model] { model.loadCaches(true); }, "caches.list", parent) {
    connect(&model(), &AppModel::cachesChanged, this, &CachesScreen::scheduleRebuild);
    connect(&model(), &AppModel::cachesPhaseChanged, this, &CachesScreen::scheduleRebuild);
    // Fills the screen once without waiting for a signal, since the model may already hold caches.
    rebuild();
}

void CachesScreen::showEvent(QShowEvent* event) {
    CandidateScreen::showEvent(event);
    model().loadCaches(false);
}

void CachesScreen::rebuild() {
    const CleanupItemList& caches = model().caches();
    header().setItems(caches);
    header().setPhase(model().cachesPhase());
    list().setSections(cacheSections(caches));
    // An empty list before the load is done is no result yet, so "Nothing to clean" waits for the
    // done phase.
    if (caches.empty() && model().cachesPhase() == TaskPhase::done())
        showContent(
            Empty{"internaldrive", L("Nothing to clean"),
                  L("No cache or log location above 64 KB was found in the locations Pelx Clean knows.")});
    else
        showContent(std::nullopt);
}

} // namespace pelx
