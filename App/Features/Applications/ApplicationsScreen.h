#pragma once

#include <QWidget>

#include "ScreenParts/ScreenContext.h"

class QCheckBox;
class QLineEdit;
class QStackedWidget;

namespace pelx {

class InstalledAppsTab;
class LeftoversTab;

/// The "Applications" section: a bar with the tab picker ("apps.tab": installed applications or
/// leftover files) and, on the installed tab, the "Largest first" toggle ("apps.largestFirst")
/// and the search field ("apps.search"); below it the chosen tab. The tab, the toggle and the
/// search live as long as the screen; switching tabs keeps them. Showing the screen lists the
/// applications once per run. Main thread.
class ApplicationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationsScreen(const ScreenContext& context, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* headerBar();
    void showTab(int tab);

    AppModel& model_;
    QCheckBox* largestFirst_ = nullptr;
    QLineEdit* search_ = nullptr;
    QStackedWidget* tabs_ = nullptr;
    InstalledAppsTab* installed_ = nullptr;
    LeftoversTab* leftovers_ = nullptr;
};

} // namespace pelx
