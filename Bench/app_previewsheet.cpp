// Opening the cleanup preview of a large selection in the real main window, offscreen: the
// time from the review request to the first painted row of the shown sheet, and from leaving
// one item out to the list painted again. Prints the median and the slowest of the runs, and
// for the opening also the process's CPU time and page faults, which the machine's load does
// not blur as it does wall time.
//
//   build/release/Bench/app_previewsheet [items] [runs]     (defaults 20000 and 15, at least 2 runs)
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <vector>

#include "Model/AppModel.h"
#include "ScreenParts/Cleanup/CleanupPreviewListModel.h"
#include "ScreenParts/Cleanup/CleanupPreviewRowDelegate.h"
#include "ScreenParts/Cleanup/CleanupPreviewSheet.h"
#include "Shell/RootWindow.h"

using namespace pelx;

namespace {

/// Notes the moment the watched widget is first painted after `arm`.
class PaintClock : public QObject {
public:
    void arm(QWidget* widget, const QElapsedTimer& clock) {
        widget_ = widget;
        clock_ = &clock;
        paintedAt_.reset();
        widget->installEventFilter(this);
    }
    [[nodiscard]] const std::optional<qint64>& paintedAt() const { return paintedAt_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint && !paintedAt_)
            paintedAt_ = clock_->nsecsElapsed();
        return false;
    }

private:
    QWidget* widget_ = nullptr;
    const QElapsedTimer* clock_ = nullptr;
    std::optional<qint64> paintedAt_;
};

std::vector<CleanupItem> selection(const std::string& home, int count) {
    std::vector<CleanupItem> items;
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        CleanupItem item;
        item.path = home + "/.cache/application-" + std::to_string(i % 97) + "/entries/item-" +
                    std::to_string(i) + (i % 3 == 0 ? "-with-a-longer-name-than-most.cache" : ".cache");
        item.category = CleanupCategory::appCache;
        item.risk = i % 100 == 0 ? Risk::high : (i % 3 == 0 ? Risk::review : Risk::low);
        item.reason = "Cache folder of an application, recreated when needed.";
        item.consequence =
            "The application rebuilds it the next time it runs; the first start may be slower.";
        item.measurement.allocated = 4096 * (1 + i % 500);
        item.measurement.logical = item.measurement.allocated - 100;
        item.measurement.files = 1;
        items.push_back(std::move(item));
    }
    return items;
}

double ms(qint64 nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

/// The process's CPU time (user and system, every thread) and minor page faults so far.
struct Usage {
    double cpu = 0;
    double faults = 0;

    static Usage now() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto milliseconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
        };
        return {milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime),
                static_cast<double>(usage.ru_minflt)};
    }
};

/// The first run apart (fonts, caches and the allocator are cold then), and the median and the
/// slowest of the others.
void print(const char* what, std::vector<double> values, const char* unit = "ms") {
    const double first = values.front();
    values.erase(values.begin());
    std::sort(values.begin(), values.end());
    std::printf("%-44s first %7.1f %s   median %7.1f %s   slowest %7.1f %s\n", what, first, unit,
                values[values.size() / 2], unit, values.back(), unit);
}

/// Runs what is pending, closed sheets' deletion included.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

int main(int argc, char** argv) {
    // A private home and settings, so nothing of the real ones is read or written.
    QTemporaryDir sandbox;
    setenv("HOME", qPrintable(sandbox.path()), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(sandbox.path() + "/.config"), 1);
    setenv("XDG_DATA_HOME", qPrintable(sandbox.path() + "/.local/share"), 1);
    if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int runs = std::max(2, argc > 2 ? std::atoi(argv[2]) : 15);

    LaunchOptions launch;
    launch.storePath = "memory";
    launch.skipOnboarding = true;
    AppModel model(launch);
    RootWindow window(model);
    window.show();
    settle();
    model.select(selection(model.home(), count));
    // What the selection starts (the selection bar's summary) runs before the first review, as
    // it does while a person moves to the review button.
    settle();

    std::vector<double> opening;
    std::vector<double> request;
    std::vector<double> excluding;
    std::vector<double> openingCpu;
    std::vector<double> openingFaults;
    PaintClock painted;
    for (int run = 0; run < runs; ++run) {
        const Usage before = Usage::now();
        QElapsedTimer clock;
        clock.start();
        model.reviewBasket();
        const qint64 requested = clock.nsecsElapsed();
        auto* sheet = window.findChild<CleanupPreviewSheet*>("preview");
        auto* list = sheet->findChild<QListView*>("preview.list");
        painted.arm(list->viewport(), clock);
        while (!painted.paintedAt()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        opening.push_back(ms(*painted.paintedAt()));
        request.push_back(ms(requested));
        const Usage after = Usage::now();
        openingCpu.push_back(after.cpu - before.cpu);
        openingFaults.push_back(after.faults - before.faults);

        // Leave the first listed item out, as its checkbox does: the plan, the tiles and the list
        // are rebuilt.
        const auto* rows = static_cast<const CleanupPreviewListModel*>(list->model());
        const int listed = rows->rowCount();
        auto* delegate = static_cast<CleanupPreviewRowDelegate*>(list->itemDelegate());
        clock.restart();
        emit delegate->excludeRequested(1);
        while (rows->rowCount() == listed) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        painted.arm(list->viewport(), clock);
        while (!painted.paintedAt()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        excluding.push_back(ms(*painted.paintedAt()));

        model.cancelPreview(*model.preview());
        settle();
    }
    std::printf("Cleanup preview of %d selected items, offscreen, Fusion, %d runs\n", count, runs);
    print("review request (plan, sheet built, opened)", request);
    print("request to first painted list (sheet shown)", opening);
    print("  CPU time of the process meanwhile", openingCpu);
    print("  page faults meanwhile", openingFaults, "  ");
    print("one item left out to list painted again", excluding);
    return 0;
}
