/*
 * Builds the overview's scrolling column once, in the constructor, and leaves later changes to the
 * cards, which follow the model by themselves. The screen itself handles only the access banner's
 * visibility and the loading of the lists. Loading starts from two places, being shown and the end
 * of onboarding, and both lead to `loadLists`.
 */
#include "Features/Overview/OverviewScreen.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "CleanupPlanner/Permissions.h"
#include "DesignSystem/Components/InfoBanner.h"
#include "Features/Overview/BreakdownCard.h"
#include "Features/Overview/RecommendationsCard.h"
#include "Features/Overview/ScanCard.h"
#include "Features/Overview/VolumesCard.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Model/StoredSettings.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int columnMaximumWidth = 1100;
constexpr int columnPadding = 24;
constexpr int cardSpacing = 16;

} // namespace

OverviewScreen::OverviewScreen(const ScreenContext& context, QWidget* parent)
    : QScrollArea(parent), context_(context) {
    AppModel& model = context_.model;
    // Lets the page follow the viewport's width; with the horizontal bar off, content that stayed
    // wider would be out of reach.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The column, centred in the width offered and never wider than its maximum.
    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    // The padding lies inside this maximum, so a card is at most 1100 - 2 * 24 = 1052 wide.
    column->setMaximumWidth(columnMaximumWidth);
    centring->addWidget(column);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(columnPadding, columnPadding, columnPadding, columnPadding);
    stack->setSpacing(cardSpacing);

    auto* banner = new InfoBanner(
        "lock",
        qt(L(
            "Full Disk Access is off. Folders that macOS protects (Mail, Safari data, the Trash, other apps' "
            "containers) are not read and are missing from totals.")),
        qt(L("Open Settings")),
        [] { QDesktopServices::openUrl(QUrl(qt(Permissions::fullDiskAccessSettingsURL()))); });
    banner->setObjectName("overview.fullDiskAccess");
    banner->setVisible(!model.fullDiskAccess());
    // The banner is the connection's context, so the slot is dropped with it and never touches a
    // deleted widget.
    connect(&model, &AppModel::fullDiskAccessChanged, banner,
            [banner, &model] { banner->setVisible(!model.fullDiskAccess()); });
    stack->addWidget(banner);
    stack->addWidget(new VolumesCard(model));
    stack->addWidget(new ScanCard(model));
    stack->addWidget(new BreakdownCard(model));
    stack->addWidget(new RecommendationsCard(model));
    stack->addStretch(1);
    // Comes last because a scroll area expects the page's layout to be in place when it takes the
    // page, which it then owns.
    setWidget(page);

    connect(&StoredSettings::shared(), &StoredSettings::changed, this, [this](StoredSettings::Key key) {
        // A hidden screen skips this, as its next `showEvent` finds onboarding done and loads
        // then.
        if (key == StoredSettings::Key::onboarded && isVisible() && StoredSettings::shared().onboarded())
            loadLists();
    });
}

void OverviewScreen::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // The launch option is tested as well because skipping onboarding need not set the stored
    // flag.
    if (StoredSettings::shared().onboarded() || context_.model.launch().skipOnboarding) loadLists();
}

// Runs again on every show, so anything added here must bear being repeated.
void OverviewScreen::loadLists() {
    AppModel& model = context_.model;
    model.loadCaches(false);
    model.loadDeveloper(false);
    model.loadDownloads(false);
    model.loadTrash(false);
}

} // namespace pelx
