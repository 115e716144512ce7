// Drives scans of one folder through the application model on a headless event loop and
// reports how long the main thread went without running a 5 ms timer (its longest stall),
// beside the wall time of the same scan run bare. With --start, times instead the model's
// construction beside an empty history, one of 50 cleanups of 20,000 records and one of a single
// cleanup of 1,000,000 records (files written through the store in a fresh folder under $TMPDIR),
// how long after it the stored runs are listed, and how long the newest run's records then take.
//
//   model [--runs N] FOLDER
//   model --start [--runs N]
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

#include <filesystem>
#include <unistd.h>

#include "FileScanner/FileScanner.h"
#include "Model/AppModel.h"
#include "Persistence/HistoryStore.h"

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

/// A history file at `path` of `reports` cleanups of `records` records each.
void writeHistory(const std::string& path, int reports, int records) {
    pelx::HistoryStore store(path);
    const auto now = std::chrono::system_clock::now();
    for (int made = 0; made < reports; ++made) {
        pelx::DeletionReport report;
        report.id = pelx::DeletionReport::newId();
        report.started = now - std::chrono::hours(made + 1);
        report.finished = report.started + std::chrono::seconds(30);
        report.records.reserve(records);
        for (int i = 0; i < records; ++i) {
            pelx::DeletionRecord record;
            record.path = "/home/user/.cache/app" + std::to_string(made) + "/entry-" + std::to_string(i);
            record.status = pelx::DeletionStatus::movedToTrash;
            record.trashPath = "/home/user/.local/share/Trash/files/entry-" + std::to_string(i);
            record.logicalSize = 10'000 + i;
            record.allocatedSize = 12'288;
            report.records.push_back(std::move(record));
        }
        store.save(report);
    }
}

/// Times the model's construction beside the history at `path` (best of `runs`), from its start
/// until the stored runs are listed, and then the reading of the newest run's records (as its
/// details ask).
void timeStart(const char* name, const std::string& path, int runs) {
    double best = 1e9, listedBest = 1e9, recordsBest = 1e9;
    for (int run = 0; run < runs; ++run) {
        pelx::LaunchOptions launch;
        launch.storePath = path;
        const Clock::time_point start = Clock::now();
        pelx::AppModel model(launch);
        const double built = seconds(Clock::now() - start);
        QEventLoop loop;
        QObject::connect(&model, &pelx::AppModel::runsChanged, &loop, &QEventLoop::quit);
        if (model.runs().empty() && std::filesystem::file_size(path) > 100'000) loop.exec();
        best = std::min(best, built);
        listedBest = std::min(listedBest, seconds(Clock::now() - start));
        if (model.runs().empty()) continue;
        const Clock::time_point asked = Clock::now();
        QObject::connect(&model, &pelx::AppModel::operationsChanged, &loop, &QEventLoop::quit);
        model.readReport(model.runs().front().id);
        while (model.readingReport(model.runs().front().id)) loop.exec();
        recordsBest = std::min(recordsBest, seconds(Clock::now() - asked));
    }
    const std::string records = recordsBest < 1e9 ? "the newest run's records read in " +
                                                        std::to_string(int(recordsBest * 1000)) + " ms"
                                                  : "no run to read";
    std::printf("%s: model built in %.1f ms, runs listed after %.1f ms, %s (best of %d)\n", name, best * 1000,
                listedBest * 1000, records.c_str(), runs);
}

int startBench(int runs) {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path folder =
        std::filesystem::path(tmp ? tmp : "/tmp") / ("pelx-model-start-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string empty = folder / "empty.sqlite", fifty = folder / "fifty.sqlite",
                      million = folder / "million.sqlite";
    writeHistory(empty, 0, 0);
    writeHistory(fifty, 50, 20'000);
    writeHistory(million, 1, 1'000'000);
    timeStart("empty history", empty, runs);
    timeStart("50 cleanups of 20,000 records", fifty, runs);
    timeStart("1 cleanup of 1,000,000 records", million, runs);
    std::filesystem::remove_all(folder);
    return 0;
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
    if (root == "--start") return startBench(runs);
    if (root.empty()) {
        std::fprintf(stderr, "usage: model [--runs N] FOLDER | model --start [--runs N]\n");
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
