// Moves N small files (default 20,000) to a Trash through the deletion engine with every check,
// empties that Trash through the engine's permanent mode, and compares two 256 MiB files byte for
// byte; prints the time of each. Works in a fresh folder under $TMPDIR (or /tmp), removed after.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "DuplicateDetection/IdenticalContents.h"
#include "SafeDeletion/DeletionEngine.h"
#include "SafeDeletion/SystemTrasher.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

// Takes the item's measurement from the file itself through lstat, so a symbolic link would be
// measured as the link and not as its target. The main function calls it twice for a file that is
// moved: once where it was written and again where it lies in the Trash.
pelx::CleanupItem itemAt(const std::string& path, pelx::CleanupCategory category) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    pelx::CleanupItem item;
    item.path = path;
    item.category = category;
    item.measurement.logical = status.st_size;
    // st_blocks counts units of 512 bytes whatever the file system's own block size: a file of 9
    // bytes held in 8 such units has logical 9 and allocated 4,096.
    item.measurement.allocated = status.st_blocks * 512;
    item.measurement.files = 1;
    item.measurement.fileID = status.st_ino;
    return item;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20'000;
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X's inside this string, so paths built from root must come after
    // that call.
    std::string root = std::string(base && *base ? base : "/tmp") + "/pelx-bench-XXXXXX";
    if (!::mkdtemp(root.data())) return 1;
    const std::string home = root + "/home";
    ::mkdir(home.c_str(), 0700);
    ::mkdir((home + "/work").c_str(), 0700);
    std::vector<pelx::CleanupItem> items;
    for (int i = 0; i < count; ++i) {
        // The second number keeps names unique where the first repeats: items 234 and 1234 become
        // file-234-234 and file-234-1234.
        const std::string path = home + "/work/file-" + std::to_string(i % 1000) + "-" + std::to_string(i);
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before itemAt reads its size.
        std::ofstream(path) << "content " << i;
        items.push_back(itemAt(path, pelx::CleanupCategory::appCache));
    }
    auto trasher =
        std::make_shared<pelx::SystemTrasher>(home + "/.local/share/Trash", std::vector<std::string>{});

    // Built before the clock starts, which keeps the plan's own work out of the moving time.
    const pelx::CleanupPlan plan(items);
    auto begin = Clock::now();
    pelx::DeletionEngine toTrash(pelx::SafetyPolicy(home), trasher);
    const pelx::DeletionReport moved =
        toTrash.execute(plan, pelx::CleanupAuthorization(plan, false), pelx::DeletionMode::moveToTrash, {});
    const double moveSeconds = since(begin);

    std::vector<pelx::CleanupItem> trashed;
    // Records without a trashPath are left out, so the second plan holds just what the first run
    // reports as lying in the Trash.
    for (const pelx::DeletionRecord& record : moved.records)
        if (record.trashPath) trashed.push_back(itemAt(*record.trashPath, pelx::CleanupCategory::trash));
    const pelx::CleanupPlan emptying(trashed);
    begin = Clock::now();
    pelx::DeletionEngine forGood(pelx::SafetyPolicy(home), trasher);
    const pelx::DeletionReport removed = forGood.execute(
        emptying, pelx::CleanupAuthorization(emptying, false), pelx::DeletionMode::permanent, {});
    const double removeSeconds = since(begin);

    const std::string a = root + "/a", b = root + "/b";
    {
        const std::string block(1 << 20, 'z');
        std::ofstream fa(a, std::ios::binary), fb(b, std::ios::binary);
        // The comma puts both writes under the loop: 256 blocks of 1 MiB to each file. The
        // enclosing scope then closes both streams before the comparison opens the files.
        for (int i = 0; i < 256; ++i) fa << block, fb << block;
    }
    begin = Clock::now();
    const bool same = pelx::identicalContents(a, b);
    const double compareSeconds = since(begin);

    std::printf("items %d  moved %lld in %.3f s (%.1f us/item)  removed %lld in %.3f s (%.1f us/item)\n",
                count, static_cast<long long>(moved.count(pelx::DeletionStatus::movedToTrash)), moveSeconds,
                moveSeconds * 1e6 / count,
                static_cast<long long>(removed.count(pelx::DeletionStatus::permanentlyDeleted)),
                removeSeconds, removeSeconds * 1e6 / count);
    std::printf("identicalContents 2 x 256 MiB: %s in %.3f s (%.0f MiB/s per file)\n",
                same ? "same" : "different", compareSeconds, 256 / compareSeconds);
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, so the exit status stays
    // 0.
    std::filesystem::remove_all(root, ignored);
    return 0;
}
