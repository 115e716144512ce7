#include "Features/Applications/LeftoversTab.h"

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
          [&model = context.model] { model.loadLeftovers(); }, QStringLiteral("leftovers.list"), parent) {
    setEmptyAction([&model = context.model] { model.loadLeftovers(); });
    connect(&model(), &AppModel::leftoversChanged, this, &LeftoversTab::scheduleRebuild);
    connect(&model(), &AppModel::leftoversPhaseChanged, this, &LeftoversTab::scheduleRebuild);
    rebuild();
}

void LeftoversTab::rebuild() {
    const TaskPhase& phase = model().leftoversPhase();
    CleanupItemList items;
    for (const Leftover& leftover : model().leftovers()) items.push_back(leftover.cleanupItem());
    const bool nothing = items.empty();
    header().setItems(items);
    header().setPhase(phase);
    list().setSections({CandidateSection{.header = {}, .items = std::move(items), .hints = {}}});
    if (phase == TaskPhase::idle())
        showContent(Empty{"questionmark.folder", L("Look for leftover files"),
                          L("Compares identifiers found in your Library with the installed applications.")},
                    L("Search"));
    else if (phase == TaskPhase::done() && nothing)
        showContent(Empty{"checkmark.seal", L("No likely leftovers"),
                          L("Every identifier found in your Library matches an installed application or its "
                            "vendor.")});
    else
        showContent(std::nullopt);
}

} // namespace pelx
