// Fills a history database file through the store (N volume samples, default 100,000, 15
// minutes apart, and M deletion reports of 100 records each, default 10,000), then times the
// reads the application makes at start (the last 90 days and the last year of samples, the
// newest 200 reports, every report) and the recording of one more sample. Prints the database
// size. Works in a fresh folder under $TMPDIR (or /tmp), removed after.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Persistence/HistoryStore.h"
#include "Persistence/UnixTime.h"

namespace {

using Clock = std::chrono::steady_clock;
// Seconds between two samples; the same value is handed to the store's record call as its last
// argument.
constexpr double quarterHour = 900;
constexpr double day = 86'400;

double since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

/// The best of `rounds` timings of `work`, in milliseconds.
double bestMilliseconds(int rounds, const std::function<void()>& work) {
    // A start value, in milliseconds, above any expected timing; it is returned unchanged when
    // rounds is 0. Taking the minimum keeps a slow first round, with cold caches, out of the
    // result.
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto begin = Clock::now();
        work();
        best = std::min(best, since(begin) * 1000);
    }
    return best;
}

// Builds one report whose 100 paths differ from those of other reports through index, while the
// trash paths repeat from report to report.
pelx::DeletionReport reportAt(double unixSeconds, int index) {
    pelx::DeletionReport report;
    report.id = pelx::DeletionReport::newId();
    report.started = *pelx::UnixTime::date(unixSeconds);
    report.finished = report.started + std::chrono::seconds(3);
    report.freeBefore = 50'000'000'000;
    report.freeAfter = 51'000'000'000;
    for (int i = 0; i < 100; ++i) {
        pelx::DeletionRecord record;
        record.path = "/home/user/Library/Caches/com.example.app" + std::to_string(index) + "/item-" +
                      std::to_string(i);
        record.status = pelx::DeletionStatus::movedToTrash;
        record.detail = "Moved to the Trash.";
        record.trashPath = "/home/user/.local/share/Trash/files/item-" + std::to_string(i);
        record.logicalSize = 1'000'000 + i;
        // 1,003,520 is 245 times 4,096, so each allocated size is a whole number of 4,096-byte
        // blocks and exceeds the logical size: record 99 has 1,409,024 against 1,000,099.
        record.allocatedSize = 1'003'520 + i * 4096;
        record.category = pelx::CleanupCategory::appCache;
        report.records.push_back(std::move(record));
    }
    return report;
}

} // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const int reports = argc > 2 ? std::atoi(argv[2]) : 10'000;
    const char* base = std::getenv("TMPDIR");
    std::string root = std::string(base && *base ? base : "/tmp") + "/pelx-bench-XXXXXX";
    if (!::mkdtemp(root.data())) return 1;
    const std::string path = root + "/Pelx Clean/history.sqlite";
    // Read once, so that the seeded times, the read windows and the later samples all count from
    // the same instant.
    const double now = pelx::UnixTime::seconds(std::chrono::system_clock::now());

    pelx::VolumeInfo volume;
    volume.path = "/";
    volume.name = "Root";
    volume.uuid = "0C5D3E1A-7A1B-4C4F-9E0B-5F2D7C9A1B3E";
    volume.total = 1'000'000'000'000;
    {
        // The block's end destroys this store, so the reads below don't run on the object that did
        // the writing.
        pelx::HistoryStore store(path);
        auto begin = Clock::now();
        for (int i = 0; i < samples; ++i) {
            // The cast makes the product 64-bit; in a 32-bit int it would overflow from i = 716.
            // With 100,000 samples the free space falls from 600 GB to about 300 GB.
            volume.available = 600'000'000'000 - int64_t(i) * 3'000'000;
            // Oldest first: sample 0 lies samples quarter hours before now and the last one a
            // single quarter hour before it. The default 100,000 span about 1,041 days, more than
            // the year read back below.
            store.record(volume, *pelx::UnixTime::date(now - (samples - i) * quarterHour), quarterHour);
        }
        const double sampleSeconds = since(begin);
        begin = Clock::now();
        // Reports are an hour apart, oldest first, so 10,000 reach back about 416 days. The time
        // includes building each report.
        for (int i = 0; i < reports; ++i) store.save(reportAt(now - (reports - i) * 3600.0, i));
        const double reportSeconds = since(begin);
        // The max keeps the division defined when the count given is 0.
        std::printf("record %d volume samples: %.2f s (%.3f ms each)\n", samples, sampleSeconds,
                    sampleSeconds * 1000 / std::max(samples, 1));
        std::printf("save %d reports of 100 records: %.2f s (%.3f ms each)\n", reports, reportSeconds,
                    reportSeconds * 1000 / std::max(reports, 1));
    }

    // Start-up reads on a freshly opened store, as the application makes them.
    pelx::HistoryStore store(path);
    const std::string id = volume.id();
    size_t count = 0;
    // Each round opens and destroys a second store on the same file while the first stays open, so
    // closing is timed too.
    const double opened = bestMilliseconds(5, [&] { pelx::HistoryStore again(path); });
    // At 96 quarter hours a day, this window spans about 8,640 sample times, and the year below
    // about 35,040. The lambda leaves the size of its last round in count for the print that
    // follows.
    const double last90 = bestMilliseconds(
        5, [&] { count = store.volumeSamples(id, *pelx::UnixTime::date(now - 90 * day)).size(); });
    std::printf("open the store: %.2f ms\n", opened);
    std::printf("samples of the last 90 days (%zu): %.2f ms\n", count, last90);
    const double lastYear = bestMilliseconds(
        5, [&] { count = store.volumeSamples(id, *pelx::UnixTime::date(now - 365 * day)).size(); });
    std::printf("samples of the last year (%zu): %.2f ms\n", count, lastYear);
    const double newest = bestMilliseconds(5, [&] { count = store.operations(200).size(); });
    std::printf("newest 200 reports (%zu decoded): %.2f ms\n", count, newest);
    // The number of reports saved serves as the limit, so the limit cuts none of them off.
    const double all = bestMilliseconds(3, [&] { count = store.operations(reports).size(); });
    std::printf("all reports (%zu decoded): %.2f ms\n", count, all);
    std::printf("start-up reads (year of samples + newest 200 reports): %.2f ms\n", lastYear + newest);

    // One more sample each, 1,000 times, on the full database.
    std::vector<double> each;
    for (int i = 0; i < 1000; ++i) {
        // Changed before the clock starts, so each sample carries a new value at no cost to its
        // timing.
        volume.available -= 3'000'000;
        const auto begin = Clock::now();
        // Round 0 falls on now, one quarter hour after the newest seeded sample, so the spacing
        // continues unbroken, with later rounds dated in the future.
        store.record(volume, *pelx::UnixTime::date(now + i * quarterHour), quarterHour);
        each.push_back(since(begin) * 1000);
    }
    std::sort(each.begin(), each.end());
    // The indexes rely on the fixed 1,000 rounds and on the sort: 990 values lie before each[990],
    // and ten remain from it onward.
    std::printf("record one sample on the full database: median %.3f ms, 99th percentile %.3f ms\n",
                each[500], each[990]);

    uintmax_t size = 0;
    // Sums the regular files of the folder while the store is still open, so a log beside the
    // database is counted with it.
    for (const auto& entry : std::filesystem::directory_iterator(root + "/Pelx Clean"))
        if (entry.is_regular_file()) size += entry.file_size();
    std::printf("database size (with its write-ahead log): %.1f MB\n", size / 1e6);
    std::filesystem::remove_all(root);
    return 0;
}
