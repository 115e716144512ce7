// Times the start of a session that finds journals beside the history (`JournalRecovery`):
// first a sparse file of G gigabytes (default 12) bearing a journal's name, as a damaged disk or
// a stray copy may leave; then the journal of a cleanup of N items (default 1,000,000) killed
// before its end, each item noted before its move and recorded after it, as the engine writes
// them. Prints each start's time, the journal's size, what landed and the peak memory. Works in
// a fresh folder under $TMPDIR (or /tmp), removed after.
// Usage: journal [gigabytes] [items]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/JournalRecovery.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

long peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void start(pelx::HistoryStore& store, const std::string& history, const char* what) {
    const auto begin = Clock::now();
    const pelx::JournalRecovery::Outcome outcome = pelx::JournalRecovery::recover(store, history);
    std::printf("%s: start %.2f s, %d journal(s) landed, %zu message(s), peak %ld MB\n", what, since(begin),
                outcome.journals, outcome.problems.size(), peakMegabytes());
    for (const std::string& problem : outcome.problems) std::printf("  %s\n", problem.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const long long gigabytes = argc > 1 ? std::atoll(argv[1]) : 12;
    const long items = argc > 2 ? std::atol(argv[2]) : 1'000'000;
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path folder =
        std::filesystem::path(tmp ? tmp : "/tmp") / ("pelx-journal-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string history = folder / "history.sqlite";
    pelx::HistoryStore store(history);

    const std::string sparse =
        pelx::HistoryJournal::namePrefix(history) + "sparse" + std::string(pelx::HistoryJournal::nameSuffix);
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, gigabytes << 30) != 0) return 1;
    ::close(fd);
    start(store, history, (std::to_string(gigabytes) + " GB sparse file").c_str());

    std::string journalPath;
    {
        const auto journal = std::make_shared<pelx::HistoryJournal>(history);
        pelx::DeletionReport sofar;
        sofar.id = pelx::DeletionReport::newId();
        sofar.started = std::chrono::system_clock::now();
        const auto begin = Clock::now();
        for (long i = 0; i < items; ++i) {
            pelx::DeletionRecord record;
            record.path = "/home/user/.cache/application/cache-folder-" + std::to_string(i);
            record.status = pelx::DeletionStatus::movedToTrash;
            record.detail = "In the Trash until it is emptied.";
            record.trashPath = "/home/user/.local/share/Trash/files/cache-folder-" + std::to_string(i);
            record.trashIdentity =
                pelx::TrashedFile{uint64_t(1000 + i), int64_t(1'700'000'000'000'000'000), {}};
            record.logicalSize = 123'456;
            record.allocatedSize = 126'976;
            record.category = pelx::CleanupCategory::appCache;
            journal->noteMove(sofar, record, pelx::TrashVolume{});
            sofar.records.assign(1, record); // the engine's report so far; its last record is what is written
            journal->recordCleanup(sofar);
        }
        journalPath = journal->path();
        std::printf("killed cleanup of %ld items: journal %.0f MB written in %.1f s\n", items,
                    double(std::filesystem::file_size(journalPath)) / 1e6, since(begin));
    } // left behind, as a killed session's
    {
        const int journal = ::open(journalPath.c_str(), O_RDONLY | O_CLOEXEC);
        const auto begin = Clock::now();
        const pelx::HistoryJournal::Contents contents = pelx::HistoryJournal::read(journal);
        ::close(journal);
        std::printf("reading it alone: %.1f s, %zu write(s)\n", since(begin), contents.writes.size());
    }
    start(store, history, "killed cleanup's journal");
    const std::vector<pelx::DeletionReport> landed = store.operations(1);
    std::printf("landed: %zu report(s), %zu records\n", landed.size(),
                landed.empty() ? 0 : landed[0].records.size());
    std::filesystem::remove_all(folder);
    return landed.size() == 1 && long(landed[0].records.size()) == items ? 0 : 1;
}
