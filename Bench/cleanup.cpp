// Moves the files a user selected to a sandbox Trash through the application model, on a
// headless event loop, while the model holds a large scan, duplicate groups and candidate lists;
// reports the time the report's absorption holds the main thread, the longest main-thread stall
// during the run, and the run's wall time beside the bare deletion engine on the same plan.
//
//   cleanup [--entries N] [--selected M] [--groups G] [--keep]
//
// Everything happens in a fresh folder under $TMPDIR (or /tmp) that becomes HOME and
// XDG_DATA_HOME, so the real home and Trash are never touched; it is removed at the end unless
// --keep. Defaults: 1,000,000 entries, 20,000 selected files, 5,000 duplicate groups of three.
// The selection: one copy of every duplicate group, half the Downloads, a tenth of the cache
// folders, and plain files for the rest. The bare engine first runs the same plan (the same
// paths, measured afresh) on the same files, which are then written again for the model's run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "Model/AppModel.h"
#include "SafeDeletion/SystemTrasher.h"
#include "StorageAccounting/Measure.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

/// CPU time (user and system) of the whole process so far, in milliseconds.
double processCpu() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// CPU time of the calling thread so far, in milliseconds.
double threadCpu() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// The one-minute load average.
double load() {
    double averages[1] = {0};
    return ::getloadavg(averages, 1) == 1 ? averages[0] : -1;
}

void writeFile(const std::string& path, const std::string& contents) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (!contents.empty() && ::write(fd, contents.data(), contents.size()) < 0) std::perror(path.c_str());
    ::close(fd);
}

/// One selected item: a file, or a cache folder holding one file named "data".
struct Selected {
    std::string path;
    std::string contents;
    bool folder = false;

    void write() const {
        if (folder) std::filesystem::create_directories(path);
        writeFile(folder ? path + "/data" : path, contents);
    }
};

struct Layout {
    std::string home;
    std::vector<Selected> selected; ///< written again between the two runs
};

/// The generated home: filler files, duplicate groups, Downloads, cache folders.
Layout makeHome(const std::string& home, int entries, int selectedCount, int groups) {
    namespace fs = std::filesystem;
    Layout layout{home, {}};
    const int caches = 1000, downloads = 5000;
    fs::create_directories(home + "/Library/Caches");
    fs::create_directories(home + "/Downloads");
    const std::string cacheBlock(66'000, 'c');
    for (int i = 0; i < caches; ++i) {
        const std::string folder = home + "/Library/Caches/app-" + std::to_string(i);
        fs::create_directories(folder);
        writeFile(folder + "/data", cacheBlock);
        if (i % 10 == 0) layout.selected.push_back({folder, cacheBlock, true});
    }
    for (int i = 0; i < downloads; ++i) {
        const std::string path = home + "/Downloads/file-" + std::to_string(i) + ".zip";
        writeFile(path, "download");
        if (i % 2 == 0) layout.selected.push_back({path, "download"});
    }
    for (int g = 0; g < groups; ++g) {
        const std::string folder = home + "/Copies/g" + std::to_string(g / 100);
        fs::create_directories(folder);
        const std::string contents = "duplicate contents of group " + std::to_string(g);
        for (int copy = 0; copy < 3; ++copy) {
            const std::string path = folder + "/" + std::to_string(g) + "-" + std::to_string(copy);
            writeFile(path, contents);
            if (copy == 2) layout.selected.push_back({path, contents});
        }
    }
    const int used = caches * 2 + downloads + groups * 3;
    const int fillers = std::max(0, entries - used);
    for (int i = 0; i < fillers; ++i) {
        const std::string folder = home + "/Data/d" + std::to_string(i / 1000);
        if (i % 1000 == 0) fs::create_directories(folder);
        const std::string path = folder + "/f" + std::to_string(i);
        writeFile(path, {});
        if (static_cast<int>(layout.selected.size()) < selectedCount && i % 7 == 0)
            layout.selected.push_back({path, {}});
    }
    return layout;
}

/// Runs the event loop until `done` holds, at most `limit`.
template <typename Done>
void runUntil(Done done, std::chrono::seconds limit) {
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    const Clock::time_point end = Clock::now() + limit;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || Clock::now() > end) loop.quit();
    });
    poll.start();
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    int entries = 1'000'000, selectedCount = 20'000, groups = 5'000;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (arg == "--entries")
            entries = next();
        else if (arg == "--selected")
            selectedCount = next();
        else if (arg == "--groups")
            groups = next();
        else if (arg == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: cleanup [--entries N] [--selected M] [--groups G] [--keep]\n");
            return 2;
        }
    }
    const char* temporary = std::getenv("TMPDIR");
    std::string sandbox = std::string(temporary && *temporary ? temporary : "/tmp") + "/pelx-cleanup-XXXXXX";
    if (!::mkdtemp(sandbox.data())) return 1;
    const std::string home = sandbox + "/home";
    std::filesystem::create_directories(home + "/.local/share");
    std::filesystem::create_directories(home + "/.config");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    QCoreApplication application(argc, argv);

    Clock::time_point start = Clock::now();
    const Layout layout = makeHome(home, entries, selectedCount, groups);
    std::printf("generated %d entries, %zu selected, %d groups in %.1f s (sandbox %s)\n", entries,
                layout.selected.size(), groups, milliseconds(Clock::now() - start) / 1000, sandbox.c_str());

    // The bare engine on the same plan.
    std::vector<pelx::CleanupItem> bareItems;
    for (const Selected& selected : layout.selected) {
        pelx::CleanupItem item;
        item.path = selected.path;
        item.measurement = pelx::Measure::item(selected.path).value_or(pelx::Measurement());
        bareItems.push_back(item);
    }
    const pelx::CleanupPlan barePlan(bareItems);
    pelx::DeletionEngine bare(pelx::SafetyPolicy(home),
                              std::make_shared<pelx::SystemTrasher>(pelx::SystemTrasher::forHome(home, {})));
    start = Clock::now();
    double cpu = processCpu();
    const pelx::DeletionReport bareReport = bare.execute(
        barePlan, pelx::CleanupAuthorization(barePlan, false), pelx::DeletionMode::moveToTrash, {});
    const double bareMs = milliseconds(Clock::now() - start);
    std::printf("bare engine: %lld of %zu moved in %.0f ms (CPU %.0f ms; load %.1f)\n",
                static_cast<long long>(bareReport.count(pelx::DeletionStatus::movedToTrash)),
                barePlan.items().size(), bareMs, processCpu() - cpu, load());
    // Written again for the model's run; the bare run's Trash goes, so the scan does not see it.
    for (const Selected& selected : layout.selected) selected.write();
    std::filesystem::remove_all(home + "/.local/share/Trash");

    pelx::LaunchOptions launch;
    launch.storePath = "memory";
    launch.home = home;
    pelx::AppModel model(launch);
    start = Clock::now();
    model.startScan(home);
    runUntil([&] { return !model.scanPhase().isRunning(); }, std::chrono::minutes(10));
    model.setDuplicateMinimumMB(0);
    model.findDuplicates();
    model.loadCaches(true);
    model.loadDownloads(true);
    model.loadTrash(true);
    runUntil(
        [&] {
            return model.duplicatePhase() == pelx::TaskPhase::done() &&
                   model.cachesPhase() == pelx::TaskPhase::done() &&
                   model.downloadsPhase() == pelx::TaskPhase::done() &&
                   model.trashPhase() == pelx::TaskPhase::done();
        },
        std::chrono::minutes(10));
    if (!model.scan() || !model.duplicates()) return 1;
    std::printf("model holds %d nodes, %zu duplicate groups, %zu caches, %zu downloads (%.1f s)\n",
                model.scan()->tree->count(), model.duplicates()->groups.size(), model.caches().size(),
                model.downloads().size(), milliseconds(Clock::now() - start) / 1000);

    const pelx::ScanTree& tree = *model.scan()->tree;
    std::vector<pelx::CleanupItem> picked;
    for (const Selected& selected : layout.selected)
        if (const std::optional<int32_t> node = tree.index(selected.path))
            if (std::optional<pelx::CleanupItem> item = model.item(*node)) picked.push_back(std::move(*item));
    model.select(picked);
    model.reviewBasket();

    // The main thread's heartbeat, from the confirmation to a second after the results show.
    double stall = 0, absorbCpuStart = 0, absorbCpu = 0;
    Clock::time_point last = Clock::now(), absorbStart{}, absorbEnd{};
    QTimer heartbeat;
    heartbeat.setInterval(5);
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        stall = std::max(stall, milliseconds(now - last));
        last = now;
    });
    QObject::connect(&model, &pelx::AppModel::engineChanged, [&] {
        if (model.engine()) return;
        absorbStart = Clock::now();
        absorbCpuStart = threadCpu();
    });
    QObject::connect(&model, &pelx::AppModel::showResultsChanged, [&] {
        absorbEnd = Clock::now();
        absorbCpu = threadCpu() - absorbCpuStart;
    });
    heartbeat.start();
    last = start = Clock::now();
    cpu = processCpu();
    const double mainCpu = threadCpu();
    model.confirm(*model.preview(), model.preview()->plan, false);
    runUntil([&] { return model.showResults(); }, std::chrono::minutes(10));
    const double modelMs = milliseconds(Clock::now() - start);
    const double modelCpu = processCpu() - cpu, modelMainCpu = threadCpu() - mainCpu;
    runUntil([] { return false; }, std::chrono::seconds(1));
    const pelx::DeletionReport& report = *model.lastReport();
    std::printf("model: %lld of %zu moved in %.0f ms (%+.1f %% over the bare engine; CPU %.0f ms, of "
                "which the main thread %.0f ms; load %.1f)\n",
                static_cast<long long>(report.count(pelx::DeletionStatus::movedToTrash)),
                report.records.size(), modelMs, (modelMs / bareMs - 1) * 100, modelCpu, modelMainCpu, load());
    std::printf("absorption on the main thread: %.1f ms (CPU %.1f ms); longest main-thread stall: %.1f ms\n",
                milliseconds(absorbEnd - absorbStart), absorbCpu, stall);
    std::printf("after: %zu duplicate groups, %zu caches, %zu downloads, selection %zu\n",
                model.duplicates()->groups.size(), model.caches().size(), model.downloads().size(),
                model.basket().size());
    if (!keep) std::filesystem::remove_all(sandbox);
    return 0;
}
