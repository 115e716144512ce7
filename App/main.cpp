#include <QApplication>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Motion.h"
#include "DesignSystem/StoredSettings.h"
#include "Model/AppModel.h"
#include "Platform/DialogWorkspace.h"
#include "Platform/PortalSettings.h"
#include "Shell/RootWindow.h"
#include "Shell/ScreenshotTour.h"
#include "StorageAccounting/Localizer.h"

namespace {

/// `--screenshots DIR [--screenshot-sections raw,raw]`: pictures every section (or the listed
/// ones) into DIR and quits; scripts/screenshots runs it under a virtual display.
void startScreenshotTour(pelx::AppModel& model, QWidget& window) {
    const QStringList arguments = QApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--screenshots"));
    if (at < 0 || at + 1 >= arguments.size()) return;
    std::vector<pelx::AppSection> sections;
    const qsizetype only = arguments.indexOf(QStringLiteral("--screenshot-sections"));
    if (only >= 0 && only + 1 < arguments.size()) {
        for (const QString& raw : arguments[only + 1].split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (const auto section = pelx::AppSections::fromRawValue(raw.toStdString()))
                sections.push_back(*section);
    } else {
        sections.assign(pelx::AppSections::all().begin(), pelx::AppSections::all().end());
    }
    auto* tour = new pelx::ScreenshotTour(model, window, arguments[at + 1], std::move(sections));
    tour->start();
}

} // namespace

int main(int argc, char** argv) {
    using namespace pelx;
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    QApplication::setApplicationDisplayName(QString::fromStdString(L("Pelx Clean")));

    DialogWorkspace workspace;
    AppModel model(LaunchOptions::fromProcess(), {.workspace = &workspace});
    // A launch appearance wins over the stored setting for the whole run.
    const std::optional<std::string>& launchAppearance = model.launch().appearance;
    PortalSettings desktop;
    Motion::setAnimationsWanted(desktop);
    Appearance::shared().follow(launchAppearance ? QString::fromStdString(*launchAppearance)
                                                 : StoredSettings::shared().appearance(),
                                desktop);

    RootWindow window(model);
    workspace.setWindow(&window);
    window.show();
    startScreenshotTour(model, window);
    return QApplication::exec();
}
