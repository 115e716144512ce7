// The storage history chart with a year of 15-minute samples (35,040): time to hand the samples
// to a new chart and draw it once at a usual card width, offscreen. Prints the number of points
// the line is drawn through, one line per run and the best.
//
//   app_history_chart [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Features/History/HistoryChart.h"

using namespace pelx;

namespace {

std::vector<VolumeSample> yearOfSamples() {
    const Date now = std::chrono::system_clock::now();
    std::vector<VolumeSample> samples;
    const int count = 365 * 96;
    for (int i = 0; i < count; ++i) {
        // Slow growth, a daily cycle and some noise, as a working disk shows.
        const int64_t used = 300'000'000'000 + int64_t(i) * 1'500'000 + int64_t((i % 96) * 40'000'000) +
                             int64_t((i * 7919) % 1000) * 200'000;
        samples.push_back({now - std::chrono::minutes(15) * (count - 1 - i), "bench", "Disk",
                           1'000'000'000'000, 1'000'000'000'000 - used});
    }
    return samples;
}

/// Milliseconds to give `samples` to a new chart of 900 × 240 and paint it once.
double drawOnce(const std::vector<VolumeSample>& samples) {
    QElapsedTimer timer;
    timer.start();
    HistoryChart chart;
    chart.resize(900, 240);
    chart.setSamples(samples);
    const QPixmap picture = chart.grab();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (picture.isNull()) std::abort();
    return elapsed;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<VolumeSample> samples = yearOfSamples();

    HistoryChart probe;
    probe.resize(900, 240);
    probe.setSamples(samples);
    (void)probe.grab();
    std::printf("samples %zu, points drawn at 900 px: %zu\n", samples.size(), probe.drawnPoints().size());

    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const double ms = drawOnce(samples);
        best = std::min(best, ms);
        std::printf("run %d: %.1f ms\n", run + 1, ms);
    }
    std::printf("best: %.1f ms (goal: under 100 ms)\n", best);
    return 0;
}
