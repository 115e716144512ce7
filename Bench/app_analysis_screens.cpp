// Times the duplicates, large-files and similar-images screens on real results, offscreen.
//
//   app_analysis_screens [--groups N] [--kinds K] [--similar-groups M] [--runs R]
//                        [--only duplicates|similar] [--icon-theme NAME]
//
// The offscreen platform has no icon theme, so file icons fall back to the project's symbols;
// --icon-theme draws them from that theme in the system's icon folders, as a desktop session
// would (for example Adwaita under GNOME).
//
// Duplicates: N groups (default 5,000) of two small files each, with K kinds of extension
// (default 1: all text), are written to a temporary folder, scanned and searched through the
// model; then the screen is built, shown and painted once ("shown"), and its list is scrolled
// through 300 steps of 90 pixels, each step painted at once ("frame": scroll plus paint).
// Large files: over the same scan, each keystroke of a typed name ("keystroke": query plus the
// painted list). Similar images: M pictures (default 240, which gives over 200 groups) each
// with a smaller recompressed copy are searched with the fast method; "first cards" runs from
// building the screen to its first painted frame with cards; then, until every thumbnail of
// the built cards has arrived, the longest gap between firings of a 5 ms timer on the main
// thread says whether the thumbnails ever held input back.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>

#include "DesignSystem/Components/Thumbnail.h"
#include "Features/Duplicates/DuplicatesScreen.h"
#include "Features/LargeFiles/LargeFilesScreen.h"
#include "Features/SimilarImages/SimilarGroupCard.h"
#include "Features/SimilarImages/SimilarGroupList.h"
#include "Features/SimilarImages/SimilarImagesScreen.h"
#include "Model/AppModel.h"
#include "Shell/MainScene.h"

using namespace pelx;

namespace {

double milliseconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

/// CPU time of the calling thread: the frame's own work, without the time the machine's load
/// kept it waiting.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void scan(AppModel& model, const QString& root) {
    model.startScan(root.toStdString());
    waitUntil([&] { return model.scan().has_value() && !model.scanPhase().isRunning(); });
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

/// The large-files screen over the same scan, threshold at its lowest: each keystroke of a typed
/// name runs the query and repaints the list ("keystroke": from the text change to the painted list).
void largeFiles(const ScreenContext& context, int runs) {
    const QString typed = QStringLiteral("f4999-1");
    std::vector<double> keystrokes;
    for (int run = 0; run < runs; ++run) {
        LargeFilesScreen screen(context);
        screen.resize(1000, 760);
        screen.show();
        QCoreApplication::processEvents();
        screen.findChild<QSlider*>()->setValue(0);
        auto* name = screen.findChild<QLineEdit*>();
        QListView* list = nullptr;
        for (QListView* candidate : screen.findChildren<QListView*>())
            if (candidate->isVisible()) list = candidate;
        screen.repaint();
        for (int length = 1; length <= typed.size(); ++length) {
            QElapsedTimer timer;
            timer.start();
            name->setText(typed.left(length));
            list->viewport()->repaint();
            keystrokes.push_back(milliseconds(timer));
            QCoreApplication::processEvents();
        }
    }
    std::printf("large files: %zu keystrokes of \"%s\": median %.2f ms, max %.2f ms\n", keystrokes.size(),
                qPrintable(typed), percentile(keystrokes, 0.5),
                *std::max_element(keystrokes.begin(), keystrokes.end()));
}

void duplicates(int groups, int runs, int kinds) {
    // Copies of a group share an extension; groups take `kinds` extensions in turn.
    static const std::array<const char*, 10> extensions{".txt", ".png",  ".pdf", ".zip", ".mp4",
                                                        ".cpp", ".json", ".mp3", ".odt", ".csv"};
    QTemporaryDir folder;
    for (int g = 0; g < groups; ++g) {
        const std::string content =
            "group " + std::to_string(g) + std::string(size_t(500 + g % 700), char('a' + g % 26));
        const std::string sub = folder.path().toStdString() + "/d" + std::to_string(g / 500);
        QDir().mkpath(QString::fromStdString(sub));
        const char* extension = extensions[size_t(g % std::clamp(kinds, 1, int(extensions.size())))];
        for (int copy = 0; copy < 2; ++copy)
            std::ofstream(sub + "/f" + std::to_string(g) + "-" + std::to_string(copy) + extension) << content;
    }
    LaunchOptions launch;
    launch.storePath = "memory";
    AppModel model(launch);
    scan(model, folder.path());
    model.setDuplicateMinimumMB(0);
    model.findDuplicates();
    waitUntil([&] { return model.duplicates().has_value() && !model.duplicatePhase().isRunning(); });
    std::printf("duplicates: %zu groups found\n", model.duplicates()->groups.size());

    const ScreenContext context{.model = model, .files = {}};
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        const double cpuAtStart = threadMilliseconds();
        timer.start();
        DuplicatesScreen screen(context);
        screen.resize(1000, 760);
        screen.show();
        QCoreApplication::processEvents(); // the list is shown from the event loop
        const double built = milliseconds(timer);
        screen.repaint();
        const double shown = milliseconds(timer);
        const double shownCpu = threadMilliseconds() - cpuAtStart;

        auto* list = screen.findChild<QListView*>("duplicates.list");
        std::vector<double> frames, cpu;
        for (int step = 0; step < 300; ++step) {
            const double cpuBefore = threadMilliseconds();
            timer.restart();
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 90);
            list->viewport()->repaint();
            frames.push_back(milliseconds(timer));
            cpu.push_back(threadMilliseconds() - cpuBefore);
            QCoreApplication::processEvents(); // thumbnail answers, as between real frames
        }
        std::printf("duplicates run %d: shown %.1f ms (built %.1f ms, CPU %.1f ms); scroll frames median "
                    "%.2f ms, p95 "
                    "%.2f ms, max %.2f ms; main-thread CPU median %.2f ms, max %.2f ms\n",
                    run + 1, shown, built, shownCpu, percentile(frames, 0.5), percentile(frames, 0.95),
                    *std::max_element(frames.begin(), frames.end()), percentile(cpu, 0.5),
                    *std::max_element(cpu.begin(), cpu.end()));
    }
    largeFiles(context, runs);
}

QImage picture(int seed, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor::fromHsv(seed * 37 % 360, 120, 200));
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor::fromHsv((seed * 53 + i * 61) % 360, 200, 120 + i * 20));
        painter.drawEllipse(
            QRect((seed * 13 + i * 47) % width, (seed * 7 + i * 31) % height, width / 3, height / 3));
    }
    return image;
}

void similar(int groups, int runs) {
    QTemporaryDir folder;
    for (int g = 0; g < groups; ++g) {
        // Both over the search's 8,192-byte minimum.
        const QImage image = picture(g, 800, 600);
        image.save(folder.path() + QString("/p%1.jpg").arg(g), "JPEG", 95);
        image.scaled(600, 450, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(folder.path() + QString("/p%1-small.jpg").arg(g), "JPEG", 92);
    }
    LaunchOptions launch;
    launch.storePath = "memory";
    AppModel model(launch);
    scan(model, folder.path());
    model.findSimilar();
    waitUntil([&] { return model.similar().has_value() && !model.similarPhase().isRunning(); });
    std::printf("similar: %zu groups of %lld images found\n", model.similar()->groups.size(),
                static_cast<long long>(model.similar()->imagesExamined));

    const ScreenContext context{.model = model, .files = {}};
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        SimilarImagesScreen screen(context);
        screen.resize(1000, 760);
        screen.show();
        waitUntil([&] {
            return screen.list() != nullptr && screen.list()->card(0) != nullptr &&
                   screen.list()->card(0)->isVisible();
        });
        screen.repaint();
        const double first = milliseconds(timer);

        // Until every thumbnail of the cards built so far has arrived (a run after the first
        // finds them in the service's cache).
        double longestGap = 0;
        QElapsedTimer gap;
        gap.start();
        QTimer heartbeat;
        heartbeat.setInterval(5);
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, milliseconds(gap));
            gap.restart();
        });
        heartbeat.start();
        const QList<Thumbnail*> thumbnails = screen.findChildren<Thumbnail*>();
        int arrived = 0;
        for (Thumbnail* thumbnail : thumbnails)
            QObject::connect(thumbnail, &Thumbnail::loaded, [&] { ++arrived; });
        QElapsedTimer filling;
        filling.start();
        waitUntil([&] { return arrived >= thumbnails.size() || filling.elapsed() > 20000; });
        std::printf(
            "similar run %d: first cards %.1f ms (%d of %d cards built); %d of %lld thumbnails in %.0f ms, "
            "longest main-thread gap %.1f ms\n",
            run + 1, first, screen.list()->builtCount(), screen.list()->cardCount(), arrived,
            static_cast<long long>(thumbnails.size()), milliseconds(filling), longestGap);
    }
}

/// Icons from the theme `name` in the system's data folders, as under a desktop session.
void useIconTheme(const char* name) {
    QStringList paths;
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) paths << dir + QStringLiteral("/icons");
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QString::fromUtf8(name));
}

} // namespace

int main(int argc, char** argv) {
    // A home of its own: nothing of the real home, settings or history is read or written.
    const QTemporaryDir sandbox;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, sandbox.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const MainScene::Style style; // the program's widget style: its scroll bars are in every frame
    int groups = 5000, similarGroups = 240, runs = 3, kinds = 1;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--groups") == 0) groups = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--similar-groups") == 0) similarGroups = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--kinds") == 0) kinds = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
        if (std::strcmp(argv[i], "--icon-theme") == 0) useIconTheme(argv[i + 1]);
    }
    if (only.empty() || only == "duplicates") duplicates(groups, runs, kinds);
    if (only.empty() || only == "similar") similar(similarGroups, runs);
    return 0;
}
