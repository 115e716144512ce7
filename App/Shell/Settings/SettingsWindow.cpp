/*
 * Builds a fixed-size top-level window whose tabs are created once, in the constructor. The model
 * and `reveal` go to the privacy tab alone. The tab icons are drawn in the accent colour, so they
 * are set at construction and made again at each appearance change.
 */
#include "Shell/Settings/SettingsWindow.h"

#include <QAction>
#include <QTabWidget>
#include <QVBoxLayout>

#include "DesignSystem/ActionText.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Symbols.h"
#include "Model/QtText.h"
#include "Shell/Settings/AboutSettingsTab.h"
#include "Shell/Settings/GeneralSettingsTab.h"
#include "Shell/Settings/PrivacySettingsTab.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr QSize contentSize{640, 430};
constexpr int tabSymbolSide = 16;

} // namespace

SettingsWindow::SettingsWindow(AppModel& model, std::function<void(const std::string&)> reveal,
                               QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName("settings");
    setWindowTitle(qt(L("Settings")));
    setFixedSize(contentSize);
    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("settings.tabs");
    tabs->setDocumentMode(true);
    tabs->addTab(new GeneralSettingsTab(tabs), actionText(L("General")));
    tabs->addTab(new PrivacySettingsTab(model, std::move(reveal), tabs), actionText(L("Privacy & Access")));
    tabs->addTab(new AboutSettingsTab(tabs), actionText(L("About")));
    // The symbols pair with the tabs by index, in the order of the addTab() calls above. A fourth
    // tab without a fourth symbol would read past the end of the array.
    const auto tint = [tabs] {
        const char* const symbols[] = {"gearshape", "lock.shield", "info.circle"};
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabIcon(i, Symbols::icon(symbols[i], tokenColor(Token::accent), tabSymbolSide));
    };
    tint();
    // The window is the context object, so the connection to the shared Appearance ends with it
    // and does not outlive the captured `tabs`.
    connect(&Appearance::shared(), &Appearance::changed, this, tint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    auto* closing = new QAction(this);
    closing->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(closing, &QAction::triggered, this, &QWidget::close);
    addAction(closing);
}

} // namespace pelx
