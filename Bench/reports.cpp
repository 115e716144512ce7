// Renders a report of N table rows (default 10,000) in each format and prints, per format, the
// render time (best of three, wall clock and CPU) and the peak resident memory of a process that
// only builds the report and renders it. Each format runs in its own child process so the peaks do
// not mix. The CPU time is the steadier figure on a shared machine.
// With an output folder as second argument, writes the four files there to look at.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Reporting/Report.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// A largest-files style report: one section of `rows` rows of path, two sizes and a date.
pelx::Report tableReport(int rows) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
        cells.push_back({"/home/ana/Projects/app-" + std::to_string(i % 40) + "/build/intermediates/cache-" +
                             std::to_string(i) + ".bin",
                         "1.2 MB", "1.1 MB", "Dec 16, 2026"});
    return pelx::Report("Largest files", "/home/ana", {"Recoverable space is an estimate."},
                        {pelx::ReportSection("Largest files", {{"Files", std::to_string(rows)}},
                                             {"File", "Size on disk", "Content size", "Modified"},
                                             std::move(cells), std::nullopt)},
                        std::chrono::system_clock::now(), "0.1.0");
}

/// In a child: builds the report, renders it three times, reports the best time and the size.
void measure(pelx::ReportFormat format, int rows, const char* outputDir, int resultPipe) {
    const pelx::Report report = tableReport(rows);
    double best = 1e9, bestCpu = 1e9;
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        const auto begin = Clock::now();
        const double cpuBegin = cpuSeconds();
        bytes = report.render(format);
        bestCpu = std::min(bestCpu, cpuSeconds() - cpuBegin);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - begin).count());
    }
    if (outputDir)
        std::ofstream(std::string(outputDir) + "/report." + std::string(pelx::fileExtension(format)),
                      std::ios::binary)
            << bytes;
    const double result[3] = {best, bestCpu, double(bytes.size())};
    if (::write(resultPipe, result, sizeof result) != sizeof result) std::_Exit(1);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10'000;
    const char* outputDir = argc > 2 ? argv[2] : nullptr;
    std::printf("%d table rows\n%-9s %10s %8s %12s %12s\n", rows, "format", "render ms", "CPU ms", "bytes",
                "peak RSS MB");
    for (const pelx::ReportFormat format : pelx::allReportFormats) {
        int ends[2];
        if (::pipe(ends) != 0) return 1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ends[0]);
            measure(format, rows, outputDir, ends[1]);
        }
        ::close(ends[1]);
        double result[3] = {0, 0, 0};
        const bool read = ::read(ends[0], result, sizeof result) == sizeof result;
        ::close(ends[0]);
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        if (!read) return 1;
        std::printf("%-9s %10.1f %8.1f %12.0f %12.1f\n", std::string(pelx::title(format)).c_str(),
                    result[0] * 1000, result[1] * 1000, result[2], usage.ru_maxrss / 1024.0);
    }
    return 0;
}
