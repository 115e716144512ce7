// Drives scans of one folder through the application model on a headless event loop and
// reports how long the main thread went without running a 5 ms timer (its longest stall),
// beside the wall time of the same scan run bare. With --start, times instead the model's
// construction beside an empty history, one of 50 cleanups of 20,000 records and one of a single
// cleanup of 1,000,000 records (files written through the store in a fresh folder under $TMPDIR),
// how long after it the stored runs are listed, and how long the newest run's records then take.
// With --stalls, times the main thread's longest stall (the same 5 ms timer) while the store is
// busy elsewhere: an older history (no summaries) of one cleanup of 1,000,000 records getting its
// summaries after the start, that run's records read right after the start, and a report of
// 1,000,000 records landing in an empty history, from its worker to the saver. With --journal, times the
// model's construction beside the journal of a killed cleanup of 1,000,000 items (about 1 GB) against an
// empty history.
//
//   model [--runs N] FOLDER
//   model --start [--runs N]
//   model --stalls [--runs N]
//   model --journal [--runs N]
//
// Each run scans bare (FileScanner::run on this thread), then through the model. The model's
// time runs from startScan to the scan phase leaving "running"; its stall is the longest gap
// between timer firings from the start until the work after the scan (build folders, the
// environment refresh) has had a second to finish.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include <sqlite3.h>

#include "FileScanner/FileScanner.h"
#include "Model/AppModel.h"
#include "Persistence/HistoryJournal.h"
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

/// The longest gap between firings of a 5 ms timer on this thread from now until `done` holds,
/// and `after` longer (what the end sets off), in seconds.
double longestStall(const std::function<bool()>& done, int after = 200) {
    QTimer heartbeat;
    heartbeat.setInterval(5);
    heartbeat.setTimerType(Qt::PreciseTimer);
    Clock::time_point last = Clock::now();
    double stall = 0;
    QEventLoop loop;
    bool ending = false;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        stall = std::max(stall, seconds(now - last));
        last = now;
        if (ending || !done()) return;
        ending = true;
        QTimer::singleShot(after, &loop, &QEventLoop::quit);
    });
    heartbeat.start();
    loop.exec();
    return stall;
}

/// The history at `from` as an older version wrote it, at `to`: its reports without summaries.
void withoutSummaries(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    if (sqlite3_open(to.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "DELETE FROM report_summaries", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot remove the summaries of %s\n", to.c_str());
        std::exit(1);
    }
    sqlite3_close(db);
}

/// Launch options with the history at `path`.
pelx::LaunchOptions storedAt(const std::string& path) {
    pelx::LaunchOptions launch;
    launch.storePath = path;
    return launch;
}

/// A report of `records` moved items.
pelx::DeletionReport longReport(int records) {
    pelx::DeletionReport report;
    report.id = pelx::DeletionReport::newId();
    report.started = std::chrono::system_clock::now();
    report.finished = report.started + std::chrono::seconds(30);
    report.records.reserve(records);
    for (int i = 0; i < records; ++i) {
        pelx::DeletionRecord record;
        record.path = "/home/user/.cache/app/entry-" + std::to_string(i);
        record.status = pelx::DeletionStatus::movedToTrash;
        record.trashPath = "/home/user/.local/share/Trash/files/entry-" + std::to_string(i);
        record.logicalSize = 10'000 + i;
        record.allocatedSize = 12'288;
        report.records.push_back(std::move(record));
    }
    return report;
}

int stallBench(int runs) {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path folder =
        std::filesystem::path(tmp ? tmp : "/tmp") / ("pelx-model-stalls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string million = folder / "million.sqlite", older = folder / "older.sqlite",
                      empty = folder / "empty.sqlite";
    writeHistory(million, 1, 1'000'000);
    double summaries = 0, details = 0, landing = 0, absorbed = 0;
    for (int run = 0; run < runs; ++run) {
        withoutSummaries(million, older);
        // The constructor holds the main thread too: it counts as a stall.
        {
            Clock::time_point start = Clock::now();
            pelx::AppModel model(storedAt(older));
            summaries = std::max({summaries, seconds(Clock::now() - start),
                                  longestStall([&] { return !model.runs().empty(); })});
        }
        {
            Clock::time_point start = Clock::now();
            pelx::AppModel model(storedAt(million));
            details = std::max(details, seconds(Clock::now() - start));
            bool asked = false;
            details = std::max(details, longestStall([&] {
                                   if (model.runs().empty()) return false;
                                   const std::string id = model.runs().front().id;
                                   if (!asked) model.readReport(id);
                                   asked = true;
                                   return !model.readingReport(id);
                               }));
        }
        {
            std::filesystem::remove(empty);
            pelx::AppModel model(storedAt(empty));
            // The whole road of a cleanup's report: a worker makes it and what the model needs of
            // it, the main thread takes it in (its share also timed apart), the saver writes it.
            std::atomic<bool> saved = false;
            double took = 0;
            std::thread waiting;
            std::thread worker([&] {
                auto arriving = std::make_shared<pelx::ArrivingReport>(longReport(1'000'000));
                QMetaObject::invokeMethod(
                    &model,
                    [&, arriving] {
                        const Clock::time_point absorbing = Clock::now();
                        model.absorb(std::move(*arriving));
                        took = seconds(Clock::now() - absorbing);
                        // Waits off this thread for the saver to have written it.
                        waiting = std::thread([&] {
                            (void)model.store();
                            saved = true;
                        });
                    },
                    Qt::QueuedConnection);
            });
            landing = std::max(landing, longestStall([&] { return saved.load(); }));
            worker.join();
            waiting.join();
            absorbed = std::max(absorbed, took);
        }
        std::printf("run %d: longest stall %.1f ms while the summaries are made, %.1f ms while the run's "
                    "records are read, %.1f ms while its report lands after the model took it in %.1f ms "
                    "(worst so far)\n",
                    run + 1, summaries * 1000, details * 1000, landing * 1000, absorbed * 1000);
    }
    std::printf("worst of %d: %.1f ms, %.1f ms, %.1f ms (taken in %.1f ms)\n", runs, summaries * 1000,
                details * 1000, landing * 1000, absorbed * 1000);
    std::filesystem::remove_all(folder);
    return 0;
}

/// Leaves beside `history` the journal of a cleanup of `items` items killed before its end, each
/// item noted before its move and recorded after it, as the engine writes them.
void writeKilledJournal(const std::string& history, long items) {
    const auto journal = std::make_shared<pelx::HistoryJournal>(history);
    pelx::DeletionReport sofar;
    sofar.id = pelx::DeletionReport::newId();
    sofar.started = std::chrono::system_clock::now();
    for (long i = 0; i < items; ++i) {
        pelx::DeletionRecord record;
        record.path = "/home/user/.cache/application/cache-folder-" + std::to_string(i);
        record.status = pelx::DeletionStatus::movedToTrash;
        record.detail = "In the Trash until it is emptied.";
        record.trashPath = "/home/user/.local/share/Trash/files/cache-folder-" + std::to_string(i);
        record.trashIdentity = pelx::TrashedFile{uint64_t(1000 + i), int64_t(1'700'000'000'000'000'000), {}};
        record.logicalSize = 123'456;
        record.allocatedSize = 126'976;
        record.category = pelx::CleanupCategory::appCache;
        journal->noteMove(sofar, record, pelx::TrashVolume{});
        sofar.records.assign(1, record);
        journal->recordCleanup(sofar);
    }
    std::printf("killed cleanup of %ld items: journal of %.0f MB\n", items,
                double(std::filesystem::file_size(journal->path())) / 1e6);
}

/// Times the model's construction beside an empty history and beside the journal of a killed
/// cleanup of `items` items, and how long after it its run is listed (the journal landed).
int journalBench(long items, int runs) {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path folder =
        std::filesystem::path(tmp ? tmp : "/tmp") / ("pelx-model-journal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    double empty = 1e9, beside = 1e9, listed = 1e9;
    for (int run = 0; run < runs; ++run) {
        const std::string history = folder / ("history-" + std::to_string(run) + ".sqlite");
        {
            const Clock::time_point start = Clock::now();
            const pelx::AppModel model(storedAt(history));
            empty = std::min(empty, seconds(Clock::now() - start));
        }
        writeKilledJournal(history, items);
        const Clock::time_point start = Clock::now();
        pelx::AppModel model(storedAt(history));
        beside = std::min(beside, seconds(Clock::now() - start));
        double stall = longestStall([&] { return !model.runs().empty(); }, 0);
        listed = std::min(listed, seconds(Clock::now() - start));
        std::printf("run %d: built in %.1f ms beside the journal, %.1f ms beside an empty history; its run "
                    "listed after %.1f s; longest stall meanwhile %.1f ms\n",
                    run + 1, beside * 1000, empty * 1000, listed, stall * 1000);
    }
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
    if (root == "--stalls") return stallBench(runs);
    if (root == "--journal") return journalBench(1'000'000, runs);
    if (root.empty()) {
        std::fprintf(stderr, "usage: model [--runs N] FOLDER | model --start [--runs N] | model --stalls "
                             "[--runs N] | model --journal [--runs N]\n");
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
