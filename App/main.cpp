#include <QApplication>

#include "Platform/DecoderPreload.h"
#include "Shell/MainScene.h"
#include "Shell/ScreenshotTour.h"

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
    MainScene scene;
    new DecoderPreload(scene.window);
    scene.window.show();
    startScreenshotTour(scene.model, scene.window);
    return QApplication::exec();
}
