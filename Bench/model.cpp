// Drives scans of one folder through the application model on a headless event loop and
// reports how long the main thread went without running a 5 ms timer (its longest stall),
// beside the wall time of the same scan run bare.
//
//   model [--runs N] FOLDER
//
// Each run scans bare (FileScanner::run on this thread), then through the model. The model's
// time runs from startScan to the scan phase leaving "running"; its stall is the longest gap
// between timer firings from the start until the work after the scan (build folders, the
// environment refresh) has had a second to finish.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "FileScanner/FileScanner.h"
#include "Model/AppModel.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

double bareScan(const std::string& root) {
    const Clock::time_point start = Clock::now();
    pelx::FileScanner scanner(root);
    const pelx::ScanResult result = scanner.run();
    std::printf("bare scan: %lld files, %lld folders\n", static_cast<long long>(result.files),
                static_cast<long long>(result.directories));
    return seconds(Clock::now() - start);
}

struct ModelRun {
    double wall = 0;         ///< startScan to the scan phase's end
    double stall = 0;        ///< longest gap between 5 ms firings, seconds
    double stallApplied = 0; ///< the longest gap from the phase's end on
};

ModelRun modelScan(pelx::AppModel& model, const std::string& root) {
    ModelRun run;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    heartbeat.setTimerType(Qt::PreciseTimer);
    Clock::time_point last = Clock::now();
    bool ended = false;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double gap = seconds(now - last);
        run.stall = std::max(run.stall, gap);
        if (ended) run.stallApplied = std::max(run.stallApplied, gap);
        last = now;
    });
    QEventLoop loop;
    const Clock::time_point start = Clock::now();
    QObject::connect(&model, &pelx::AppModel::scanPhaseChanged, [&] {
        if (model.scanPhase().isRunning() || ended) return;
        ended = true;
        run.wall = seconds(Clock::now() - start);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    });
    heartbeat.start();
    last = Clock::now();
    model.startScan(root);
    loop.exec();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int runs = 3;
    std::string root;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            root = arg;
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: model [--runs N] FOLDER\n");
        return 2;
    }
    pelx::LaunchOptions launch;
    launch.storePath = "memory";
    pelx::AppModel model(launch);
    const Clock::time_point refreshStart = Clock::now();
    model.refreshEnvironment();
    std::printf("one environment refresh on the main thread: %.1f ms\n",
                seconds(Clock::now() - refreshStart) * 1000);
    double bestBare = 1e9, bestModel = 1e9, worstStall = 0, worstApplied = 0;
    for (int i = 0; i < runs; ++i) {
        const double bare = bareScan(root);
        const ModelRun run = modelScan(model, root);
        if (model.scanPhase() != pelx::TaskPhase::done()) {
            std::fprintf(stderr, "the model's scan did not finish: %s\n",
                         model.scanPhase().message().c_str());
            return 1;
        }
        std::printf("run %d: bare %.3f s, model %.3f s, longest stall %.1f ms (%.1f ms after the scan)\n",
                    i + 1, bare, run.wall, run.stall * 1000, run.stallApplied * 1000);
        bestBare = std::min(bestBare, bare);
        bestModel = std::min(bestModel, run.wall);
        worstStall = std::max(worstStall, run.stall);
        worstApplied = std::max(worstApplied, run.stallApplied);
    }
    std::printf("best of %d: bare %.3f s, model %.3f s (%+.1f %%); longest stall %.1f ms (%.1f ms after the "
                "scan)\n",
                runs, bestBare, bestModel, (bestModel / bestBare - 1) * 100, worstStall * 1000,
                worstApplied * 1000);
    return 0;
}
