// The main window's responsiveness, measured on the real window under a display (run it under
// xvfb-run):
//
//   shell [--runs N] [--tree FOLDER] [--no-cold-start]
//
// 1. Cold start (unless --no-cold-start, as under valgrind): N times, this program starts itself again as a
// fresh process with an empty
//    sandbox home (empty history in its default file), which builds the application, the model
//    and the main window, shows it and reports when the window's first paint has been handled;
//    the time runs from just before the process is spawned. The process's whole CPU time (user
//    and system, its exit included) is printed beside it.
// 2. Section switch: in one window, every section in turn, N rounds, each from the overview and
//    each from the section above it in the sidebar; the time runs from setting the model's
//    section until the new screen has been built, pending zero-delay work has run (the old
//    screen's deletion among it) and the whole window has been repainted. The slowest of all is
//    printed last.
// 3. With --tree: the longest gap between firings of a 5 ms timer on the main thread while the
//    window, its scan status bar visible, scans FOLDER (from the start until a second after
//    the scan; the gap after the scan alone is printed too), then, two seconds later, the
//    section switches again with that scan's data.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "Model/AppModel.h"
#include "Shell/MainScene.h"
#include "Shell/RootWindow.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

int64_t monotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

/// Stops the event loop once `window` has handled its first paint, and records when.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& window) { window.installEventFilter(this); }
    int64_t at = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && at == 0) {
            watched->removeEventFilter(this);
            // After the paint event itself has been handled.
            QTimer::singleShot(0, [this] {
                at = monotonicNanoseconds();
                QCoreApplication::quit();
            });
        }
        return false;
    }
};

/// The child: the application as `pelx-clean` builds it, until its first paint.
int startChild(int argc, char** argv) {
    QApplication application(argc, argv);
    pelx::MainScene scene;
    FirstPaint painted(scene.window);
    scene.window.show();
    QApplication::exec();
    std::printf("%lld\n", static_cast<long long>(painted.at));
    return painted.at == 0 ? 1 : 0;
}

/// One cold start: the wall time to the first paint and the child's whole CPU time (user and
/// system, its exit included), in milliseconds.
struct Start {
    double wall = -1;
    double cpu = 0;
};

double cpuMilliseconds(const rusage& usage) {
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// One cold start in a fresh sandbox home; `wall` is negative on failure.
Start coldStart(const char* self) {
    QTemporaryDir sandbox;
    const QString home = sandbox.path() + "/home";
    for (const char* sub : {"/.config", "/.local/share", "/.cache"}) QDir().mkpath(home + sub);
    QDir().mkpath(sandbox.path() + "/runtime");
    QFile::setPermissions(sandbox.path() + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string pipePath = (sandbox.path() + "/painted").toStdString();
    std::vector<std::string> environment = {
        "HOME=" + home.toStdString(),
        "XDG_CONFIG_HOME=" + (home + "/.config").toStdString(),
        "XDG_DATA_HOME=" + (home + "/.local/share").toStdString(),
        "XDG_CACHE_HOME=" + (home + "/.cache").toStdString(),
        "XDG_RUNTIME_DIR=" + (sandbox.path() + "/runtime").toStdString(),
        // No desktop portal answers here; a missing bus is refused at once.
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/pelx-bench-bus",
        "LC_ALL=en_US.UTF-8",
    };
    for (const char* name : {"DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "PATH"})
        if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string childFlag = "--start-child", skip = "-PelxSkipOnboarding", yes = "YES";
    std::vector<char*> args = {const_cast<char*>(self), childFlag.data(), skip.data(), yes.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, pipePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = 0;
    const int64_t start = monotonicNanoseconds();
    const int spawned = posix_spawn(&child, self, &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    FILE* output = std::fopen(pipePath.c_str(), "r");
    long long painted = 0;
    const bool read = output != nullptr && std::fscanf(output, "%lld", &painted) == 1;
    if (output != nullptr) std::fclose(output);
    if (!read) return {};
    return {static_cast<double>(painted - start) / 1e6, cpuMilliseconds(usage)};
}

/// The main thread's CPU time so far, in milliseconds.
double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// One switch to `section`, set from the event loop as a click in the sidebar sets it, until the
/// new screen has been painted and the zero-delay work queued by then (the old screen's deferred
/// deletion among it) has run: the wall time and the main thread's CPU time, in milliseconds. On a
/// loaded machine the wall time also holds the waits for the display server and the scheduler.
struct Switch {
    double wall = 0;
    double cpu = 0;
};

/// Ends `loop` once `screen` or a widget inside it has handled a paint event, after the work
/// queued before it.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QEventLoop& loop) : loop_(loop) {}
    void watch(QWidget* screen) {
        screen_ = screen;
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && screen_ != nullptr &&
            (watched == screen_ || screen_->isAncestorOf(static_cast<QWidget*>(watched)))) {
            QCoreApplication::instance()->removeEventFilter(this);
            screen_ = nullptr;
            QTimer::singleShot(0, &loop_, &QEventLoop::quit);
        }
        return false;
    }

private:
    QEventLoop& loop_;
    QWidget* screen_ = nullptr;
};

// Not inlined, so that a profiler can count each switch on its own: valgrind --tool=callgrind
// --collect-atstart=no with --toggle-collect and --dump-after given this function's full name,
// "(anonymous namespace)::switchTo(pelx::AppModel&, QWidget&, pelx::AppSection)".
[[gnu::noinline]] Switch switchTo(pelx::AppModel& model, QWidget& window, pelx::AppSection section) {
    QEventLoop loop;
    PaintWatch watch(loop);
    Clock::time_point start;
    double cpuStart = 0;
    QTimer::singleShot(0, &loop, [&] {
        start = Clock::now();
        cpuStart = threadCpuMilliseconds();
        model.setSection(section);
        const QString name = QStringLiteral("screen.") +
                             QString::fromStdString(std::string(pelx::AppSections::rawValue(section)));
        if (QWidget* screen = window.findChild<QWidget*>(name))
            watch.watch(screen);
        else
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    // A screen that never paints must not hang the benchmark.
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
    return {milliseconds(Clock::now() - start), threadCpuMilliseconds() - cpuStart};
}

/// Every section in turn, `rounds` times, two ways: each from the overview (the map for the
/// overview itself), and down the sidebar from the section above it, so every screen's teardown is
/// timed too. Prints per section the median and the slowest wall time and the slowest main-thread
/// CPU time, and returns the slowest wall time.
double switchSections(pelx::AppModel& model, QWidget& window, int rounds, const char* label) {
    const std::span<const pelx::AppSection> sections = pelx::AppSections::all();
    std::vector<std::vector<double>> fromOverview(sections.size()), inOrder(sections.size());
    std::vector<double> cpu(sections.size(), 0);
    const auto record = [&](std::vector<double>& times, size_t i, Switch made) {
        times.push_back(made.wall);
        cpu[i] = std::max(cpu[i], made.cpu);
    };
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < sections.size(); ++i) {
            switchTo(model, window,
                     sections[i] == pelx::AppSection::overview ? pelx::AppSection::map
                                                               : pelx::AppSection::overview);
            record(fromOverview[i], i, switchTo(model, window, sections[i]));
        }
        for (size_t i = 0; i < sections.size(); ++i) {
            const size_t previous = (i + sections.size() - 1) % sections.size();
            switchTo(model, window, sections[previous]);
            record(inOrder[i], i, switchTo(model, window, sections[i]));
        }
    }
    double slowest = 0, slowestCpu = 0;
    std::printf("section switch (%s), of %d rounds, ms: median / slowest wall from the overview | "
                "from the section above | slowest main-thread CPU\n",
                label, rounds);
    for (size_t i = 0; i < sections.size(); ++i) {
        const double worstFrom = *std::max_element(fromOverview[i].begin(), fromOverview[i].end());
        const double worstOrder = *std::max_element(inOrder[i].begin(), inOrder[i].end());
        slowest = std::max({slowest, worstFrom, worstOrder});
        slowestCpu = std::max(slowestCpu, cpu[i]);
        std::printf("  %-14s %6.1f / %6.1f | %6.1f / %6.1f | %6.1f\n",
                    std::string(pelx::AppSections::rawValue(sections[i])).c_str(), median(fromOverview[i]),
                    worstFrom, median(inOrder[i]), worstOrder, cpu[i]);
    }
    std::printf("  slowest switch (%s): %.1f ms (main-thread CPU at most %.1f ms)\n", label, slowest,
                slowestCpu);
    return slowest;
}

/// The longest main-thread gap while `model` scans `root` in the shown window.
void scanStall(pelx::AppModel& model, const std::string& root) {
    QTimer heartbeat;
    heartbeat.setInterval(5);
    heartbeat.setTimerType(Qt::PreciseTimer);
    Clock::time_point last = Clock::now();
    double stall = 0, stallAfter = 0, scanSeconds = 0;
    bool ended = false;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double gap = milliseconds(now - last);
        stall = std::max(stall, gap);
        if (ended) stallAfter = std::max(stallAfter, gap);
        last = now;
    });
    QEventLoop loop;
    const Clock::time_point start = Clock::now();
    QObject::connect(&model, &pelx::AppModel::scanPhaseChanged, &loop, [&] {
        if (model.scanPhase().isRunning() || ended) return;
        ended = true;
        scanSeconds = milliseconds(Clock::now() - start) / 1000;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    });
    heartbeat.start();
    last = Clock::now();
    model.startScan(root);
    loop.exec();
    std::printf(
        "scan of %s through the window: %.2f s, %lld files; longest main-thread stall %.1f ms (%.1f ms "
        "after the scan)\n",
        root.c_str(), scanSeconds, static_cast<long long>(model.scan() ? model.scan()->files : 0), stall,
        stallAfter);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--start-child") return startChild(argc, argv);
    int runs = 5;
    std::string tree;
    bool coldStarts = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--tree" && i + 1 < argc)
            tree = argv[++i];
        else if (arg == "--no-cold-start")
            coldStarts = false;
        else {
            std::fprintf(stderr,
                         "usage: shell [--runs N] [--tree FOLDER] [--no-cold-start]   (under xvfb-run)\n");
            return 2;
        }
    }

    std::vector<double> starts, cpus;
    for (int i = 0; coldStarts && i < runs; ++i) {
        const Start run = coldStart("/proc/self/exe");
        if (run.wall < 0) {
            std::fprintf(stderr, "the started window did not paint\n");
            return 1;
        }
        starts.push_back(run.wall);
        cpus.push_back(run.cpu);
        std::printf("cold start %d: %.1f ms (process CPU %.1f ms)\n", i + 1, run.wall, run.cpu);
    }
    if (coldStarts)
        std::printf("cold start to the first painted window: median %.1f ms, slowest %.1f ms; process CPU "
                    "median %.1f ms\n",
                    median(starts), *std::max_element(starts.begin(), starts.end()), median(cpus));

    QApplication application(argc, argv);
    const pelx::MainScene::Style style; // the program's widget style, as its screens are drawn
    pelx::LaunchOptions launch;
    launch.storePath = "memory";
    launch.skipOnboarding = true;
    pelx::AppModel model(launch);
    pelx::RootWindow window(model);
    window.show();
    QCoreApplication::processEvents();
    switchSections(model, window, runs, "no scan");
    if (tree.empty()) return 0;
    scanStall(model, tree);
    // Let the work that follows a scan (build folders, category totals, searches) settle first.
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();
    switchSections(model, window, runs, "after the scan");
    return 0;
}
