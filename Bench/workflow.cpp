// The built-in "Clean duplicate downloads" action beside the bare work it drives, on one home.
//
//   workflow [--runs N] [--groups G] HOME
//
// HOME/Downloads holds the tree to search (Bench/compare-workflow.sh makes it with
// make-corpus.py); on first use this program adds G groups (default 500) of identical files of
// 1 to 3 MB under HOME/Downloads/groups, every group of its own size, a fifth of them with three
// copies. The files are sparse apart from a distinct 4 KiB head, so the corpus is cheap on disk
// while every byte is still read and hashed.
//
// Each round times, in turn: the bare work (a scan of HOME/Downloads and a duplicate search with
// a 1,000,000-byte minimum); the action with a reviewer that declines at once (the same work plus
// everything the runner adds up to its review); the action with a reviewer that confirms at once
// (the copies really go to HOME's Trash); and a bare deletion engine on the plan the action
// confirmed. Moved copies are put back after each, outside the timing. One warm-up round first;
// the minimum, median and mean of N rounds are printed, and each action's minimum over the
// minimum of the bare work it drives.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Actions/WorkflowRunner.h"
#include "DuplicateDetection/DuplicateFinder.h"
#include "FileScanner/FileScanner.h"
#include "SafeDeletion/DeletionEngine.h"
#include "SafeDeletion/SystemTrasher.h"

namespace {

using Clock = std::chrono::steady_clock;

int usage() {
    std::fprintf(stderr, "usage: workflow [--runs N] [--groups G] HOME\n");
    return 2;
}

/// Writes `copies` files of `size` bytes under `folder`, all with the head `head` and holes after it.
void writeGroup(const std::string& folder, int group, int copies, int64_t size, const std::string& head) {
    for (int copy = 0; copy < copies; ++copy) {
        const std::string path =
            folder + "/g" + std::to_string(group) + "-copy" + std::to_string(copy) + ".bin";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, head.data(), head.size()) != static_cast<ssize_t>(head.size()) ||
            ::ftruncate(fd, size) != 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        ::close(fd);
    }
}

void makeGroups(const std::string& folder, int groups) {
    std::filesystem::create_directories(folder);
    std::mt19937 generator(20261216);
    for (int group = 0; group < groups; ++group) {
        std::string head(4096, '\0');
        for (char& byte : head) byte = static_cast<char>(generator());
        const int64_t size = 1'000'000 + int64_t{group} * 4'001;
        writeGroup(folder, group, group % 5 == 0 ? 3 : 2, size, head);
    }
}

struct Round {
    double bare = 0;      ///< scan and duplicate search
    double declined = 0;  ///< the action, its review declined
    double engine = 0;    ///< the deletion engine alone on the plan the action confirmed
    double confirmed = 0; ///< the action, its review confirmed, copies moved
};

double seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Answers at once; keeps the plan it was shown.
class Answering final : public pelx::WorkflowReviewer {
public:
    explicit Answering(bool confirm) : confirm_(confirm) {}
    std::optional<pelx::ReviewApproval> review(const pelx::ReviewRequest& request) override {
        shown = request.plan();
        if (!confirm_) return std::nullopt;
        return pelx::ReviewApproval{request.plan(), pelx::CleanupAuthorization(request.plan(), true)};
    }
    pelx::CleanupPlan shown;

private:
    bool confirm_;
};

/// Puts back every item the report moved; false when one could not be.
bool putBack(const pelx::DeletionReport& report, size_t& moved) {
    moved = 0;
    for (const pelx::DeletionRecord& record : report.records) {
        if (record.status != pelx::DeletionStatus::movedToTrash) continue;
        ++moved;
        if (pelx::DeletionEngine::restore(record).kind !=
            pelx::DeletionEngine::RestoreOutcome::Kind::restored) {
            std::fprintf(stderr, "workflow: could not put back %s\n", record.path.c_str());
            return false;
        }
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double value : values) sum += value;
    return sum / static_cast<double>(values.size());
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    int groups = 500;
    std::string home;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--groups" && i + 1 < argc)
            groups = std::atoi(argv[++i]);
        else if (home.empty() && arg.rfind("--", 0) != 0)
            home = std::filesystem::absolute(arg).lexically_normal();
        else
            return usage();
    }
    if (home.empty()) return usage();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    const std::string downloads = home + "/Downloads";
    if (!std::filesystem::is_directory(downloads + "/groups")) makeGroups(downloads + "/groups", groups);

    // The built-in action scans the process's home; its Trash is HOME's own.
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    const pelx::Workflow action = pelx::Workflow::builtIns().front();
    const auto trasher = std::make_shared<pelx::SystemTrasher>(pelx::SystemTrasher::forHome(home, {}));

    int64_t files = 0;
    size_t groupsFound = 0;
    size_t moved = 0;
    std::vector<Round> rounds;
    for (int run = 0; run <= runs; ++run) {
        Round round;
        round.bare = seconds([&] {
            const pelx::ScanResult scan = pelx::FileScanner(downloads).run();
            pelx::DuplicateFinder finder;
            const pelx::DuplicateResult result = finder.run(*scan.tree, {.minimumSize = 1'000'000});
            files = scan.files;
            groupsFound = result.groups.size();
        });
        for (const bool confirm : {false, true}) {
            pelx::WorkflowRunner runner(pelx::SafetyPolicy(home), trasher, home);
            Answering reviewer(confirm);
            pelx::WorkflowOutcome outcome;
            (confirm ? round.confirmed : round.declined) =
                seconds([&] { outcome = runner.run(action, reviewer, {}); });
            if (!confirm) continue;
            if (!outcome.report || !putBack(*outcome.report, moved)) return 1;
            // The same removal without the runner around it.
            pelx::DeletionReport report;
            round.engine = seconds([&] {
                pelx::DeletionEngine engine(pelx::SafetyPolicy(home), trasher);
                report = engine.execute(reviewer.shown, pelx::CleanupAuthorization(reviewer.shown, true),
                                        pelx::DeletionMode::moveToTrash, {});
            });
            size_t again = 0;
            if (!putBack(report, again) || again != moved) return 1;
        }
        if (run > 0) rounds.push_back(round); // the first round warms the cache
    }

    std::vector<double> bare, declined, engine, confirmed, driven;
    for (const Round& round : rounds) {
        bare.push_back(round.bare);
        declined.push_back(round.declined);
        engine.push_back(round.engine);
        confirmed.push_back(round.confirmed);
        driven.push_back(round.bare + round.engine);
    }
    std::printf("files            %lld\n", static_cast<long long>(files));
    std::printf("groups           %zu\n", groupsFound);
    std::printf("copies moved     %zu (put back after each run)\n", moved);
    std::printf("rounds           %zu\n", rounds.size());
    // On a shared machine the fastest run is the one least disturbed, so the ratio compares minima.
    std::printf("%-40s %8s %9s %9s %12s\n", "", "min s", "median s", "mean s", "x bare work");
    const auto line = [&](const char* what, const std::vector<double>& values,
                          const std::vector<double>* base) {
        std::printf("%-40s %8.3f %9.3f %9.3f", what, minimum(values), median(values), mean(values));
        if (base) std::printf(" %12.3f", minimum(values) / minimum(*base));
        std::printf("\n");
    };
    line("bare: scan + duplicate search", bare, nullptr);
    line("action, review declined", declined, &bare);
    line("bare: deletion engine on the same plan", engine, nullptr);
    line("action, review confirmed + move", confirmed, &driven);
    return 0;
}
