// pelx-screenshot-tour --into DIR [--sections raw,raw] [launch options]
//
// Pictures every section (or the listed ones) of the real window into DIR and quits. It confirms
// a cleanup of the caches by itself, so it refuses any home but a demo home (DemoHome.h).
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "DemoHome.h"
#include "Platform/DecoderPreload.h"
#include "ScreenshotTour.h"
#include "Shell/MainScene.h"

namespace {

/// The value after `option`, or an empty text.
QString valueOf(const QStringList& arguments, const QString& option) {
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

std::vector<pelx::AppSection> sectionsOf(const QString& list) {
    if (list.isEmpty()) return {pelx::AppSections::all().begin(), pelx::AppSections::all().end()};
    std::vector<pelx::AppSection> sections;
    for (const QString& raw : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const auto section = pelx::AppSections::fromRawValue(raw.toStdString()))
            sections.push_back(*section);
    return sections;
}

} // namespace

int main(int argc, char** argv) {
    using namespace pelx;
    // The demo home is checked, and the environment confined to it, before the application
    // starts its threads and reads its settings.
    LaunchOptions launch;
    launch.home = DemoHome::homeArgument(argc, argv);
    std::optional<std::string> refused = DemoHome::refusal(launch, std::getenv("HOME"));
    if (!refused) refused = DemoHome::confine(*launch.home);
    if (refused) {
        std::fprintf(stderr, "pelx-screenshot-tour: %s Nothing was done.\n", refused->c_str());
        return 2;
    }
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QString folder = valueOf(arguments, QStringLiteral("--into"));
    if (folder.isEmpty()) {
        std::fprintf(stderr,
                     "usage: pelx-screenshot-tour --into DIR [--sections raw,raw] -PelxHome DEMO-HOME ...\n");
        return 2;
    }
    MainScene scene;
    new DecoderPreload(scene.window);
    scene.window.show();
    auto* tour = new ScreenshotTour(scene.model, scene.window, folder,
                                    sectionsOf(valueOf(arguments, QStringLiteral("--sections"))));
    tour->start();
    return QApplication::exec();
}
