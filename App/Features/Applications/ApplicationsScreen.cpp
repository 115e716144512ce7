/*
 * Builds the bar with the tab picker, the sort toggle and the search field over a stack of two
 * tabs, and switches between the tabs. The toggle and the field are connected straight to the
 * installed tab, so sorting and filtering do not pass through this screen. Both tabs are created
 * once and stay in the stack; a switch changes only what is visible.
 */
#include "Features/Applications/ApplicationsScreen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Features/Applications/InstalledAppsTab.h"
#include "Features/Applications/LeftoversTab.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/BarMaterial.h"
#include "ScreenParts/SegmentedPicker.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int pickerWidth = 360;
constexpr int searchWidth = 200;

/// The bar above the tabs, on the material of the window's bars, its divider below.
class HeaderBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { paintBarMaterial(*this, BarEdge::bottom); }
};

} // namespace

ApplicationsScreen::ApplicationsScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent), model_(context.model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The tabs have to exist before headerBar() runs, because it connects the toggle and the
    // search field to `installed_`.
    installed_ = new InstalledAppsTab(context);
    leftovers_ = new LeftoversTab(context);
    tabs_ = new QStackedWidget;
    tabs_->addWidget(installed_);
    tabs_->addWidget(leftovers_);
    column->addWidget(headerBar());
    column->addWidget(tabs_, 1);
    // Comes last because it uses the stack and both controls made by headerBar(). The 0 matches
    // the segment the picker starts on.
    showTab(0);
}

QWidget* ApplicationsScreen::headerBar() {
    auto* bar = new HeaderBar;
    auto* row = new QHBoxLayout(bar);
    // One more point at the bottom for the divider the material draws there.
    row->setContentsMargins(12, 8, 12, 9);
    row->addWidget(segmentedPicker(QStringLiteral("apps.tab"), QString(), pickerWidth,
                                   {{qt(L("Installed Applications")), 0}, {qt(L("Leftover Files")), 1}}, 0,
                                   [this](int tab) { showTab(tab); }),
                   0, Qt::AlignVCenter);
    row->addStretch(1);
    largestFirst_ = new QCheckBox(qt(L("Largest first")));
    largestFirst_->setObjectName(QStringLiteral("apps.largestFirst"));
    largestFirst_->setChecked(true);
    // Connected after setChecked(true), so the initial state sends no signal. It has to agree with
    // the `sortBySize_ = true` that InstalledAppsTab starts with.
    connect(largestFirst_, &QCheckBox::toggled, installed_, &InstalledAppsTab::setSortBySize);
    row->addWidget(largestFirst_, 0, Qt::AlignVCenter);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("apps.search"));
    search_->setPlaceholderText(qt(L("Search applications")));
    search_->setAccessibleName(qt(L("Search applications")));
    search_->setClearButtonEnabled(true);
    search_->setFixedWidth(searchWidth);
    connect(search_, &QLineEdit::textChanged, installed_, &InstalledAppsTab::setSearch);
    row->addWidget(search_, 0, Qt::AlignVCenter);
    return bar;
}

void ApplicationsScreen::showTab(int tab) {
    const bool installed = tab == 0;
    // The two tab pointers have no common type of their own, so one is cast to let the conditional
    // compile.
    tabs_->setCurrentWidget(installed ? static_cast<QWidget*>(installed_) : leftovers_);
    largestFirst_->setVisible(installed);
    search_->setVisible(installed);
}

void ApplicationsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.loadApps(false);
}

} // namespace pelx
