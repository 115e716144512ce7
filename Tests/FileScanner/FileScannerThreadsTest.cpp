/*
 * Checks that a scan gives the same tree however many threads walk it, and that it ends properly
 * whenever pause, resume or cancel arrives. The tests steer the walk through the folderTaken hook,
 * which runs on the walking thread once a folder is taken and before its entries are committed.
 * Blocking that hook on a Gate lets a test place a control call at a known moment and then watch
 * progress() to see how far the walk went. Finished trees are compared with an undisturbed scan by
 * path, since node order may differ between runs.
 */
#include "FileScanner/FileScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include <dirent.h>

#include "FileScanner/ScanFixtures.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::Gate;

// What a tree says about each path, independent of the order folders were committed in.
using Shape = std::map<std::string, std::tuple<uint16_t, int64_t, int64_t, uint32_t, int32_t>>;

// Trees compared this way should hold no hard links, because the duplicate flag may fall on either
// link from one run to the next.
Shape shapeOf(const ScanTree& tree) {
    Shape shape;
    for (int32_t i = 0; i < tree.count(); ++i) {
        const ScanNode node = tree[i];
        shape[tree.path(i)] = {node.flags.rawValue, node.logicalSize, node.allocatedSize, node.fileCount,
                               node.childCount};
    }
    return shape;
}

// Reads the folder directly from the system, which gives a count that doesn't rely on the scanner.
// readdir() also returns "." and "..", which have no nodes in the tree.
int entryCount(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") ++count;
    }
    ::closedir(dir);
    return count;
}

class FileScannerThreads : public ::testing::Test {
protected:
    // `folders` folders under the root, each with a few files and one subfolder.
    void makeTree(int folders) {
        // For n folders this gives 2n + 1 directories including the root, and 5n + 1 files:
        // makeTree(12) makes 25 and 61. The root itself has n + 1 entries. Tests below wait for or
        // compare exact counts, so a change here affects them.
        for (int i = 0; i < folders; ++i) {
            const std::string folder = "root/d" + std::to_string(i);
            // The sizes are 0, 100, 200 and 300 bytes, so an empty file is included.
            for (int f = 0; f < 4; ++f)
                dir.writeFile(folder + "/f" + std::to_string(f), std::string(100 * f, 'x'));
            dir.writeFile(folder + "/sub/leaf", "leaf");
        }
        dir.writeFile("root/top", "t");
    }

    // Provides the reference for comparisons: a scan with default options, no hooks and no
    // controls. The tree on disk must be complete before the call and stay unchanged until the
    // other scan is done.
    Shape uninterrupted() {
        FileScanner scanner(root());
        return shapeOf(*scanner.run().tree);
    }

    [[nodiscard]] std::string root() const { return dir / "root"; }

    test::TempDir dir;
};

// The threads that took each folder, in the order taken.
struct TakingThreads {
    // Several walking threads may record at once. The tests read ids without the lock, which is
    // why they do so after run() has returned.
    std::mutex mutex;
    std::vector<std::thread::id> ids;

    void record() {
        const std::lock_guard guard(mutex);
        ids.push_back(std::this_thread::get_id());
    }
};

// Where no second folder ever waits, no helper is started: the caller walks alone.
TEST_F(FileScannerThreads, ATreeWithNeverTwoFoldersWaitingIsWalkedOnTheCallersThread) {
    dir.writeFile("files/a", "a");
    dir.writeFile("files/b", "b");
    dir.writeFile("chain/one/two/three/leaf", "leaf");
    dir.writeFile("chain/one/beside", "b");
    // The first tree has no subfolders, and in the second no folder has more than one, so taking a
    // folder leaves at most one to wait.
    for (const char* tree : {"files", "chain"}) {
        for (const int workers : {1, 4}) {
            SCOPED_TRACE(std::string(tree) + ", " + std::to_string(workers) + " workers");
            TakingThreads threads;
            ScanSeams seams;
            seams.folderTaken = [&](const std::string&) { threads.record(); };
            ScanOptions options;
            options.workers = workers;
            const ScanResult result = FileScanner(dir / tree, options, seams).run();
            // The hook must fire once per folder: one time for files, and four times for chain
            // with its root, one, two and three.
            EXPECT_EQ(result.directories, static_cast<int64_t>(threads.ids.size()));
            for (const std::thread::id id : threads.ids) EXPECT_EQ(id, std::this_thread::get_id());
        }
    }
}

// While the caller holds a folder and others wait, a helper takes them: the walk ends only
// because one was started. Never more walkers than the worker count.
TEST_F(FileScannerThreads, HelpersTakeWaitingFoldersUpToTheWorkerCount) {
    makeTree(12);
    const Shape expected = uninterrupted();
    const std::thread::id caller = std::this_thread::get_id();
    TakingThreads threads;
    Gate helperTook;
    // A plain bool is enough because the thread check in the hook comes first, so helpers don't
    // reach this variable.
    bool held = false;
    ScanSeams seams;
    seams.folderTaken = [&](const std::string& path) {
        threads.record();
        if (std::this_thread::get_id() != caller) {
            helperTook.open();
        } else if (path != root() && !held) {
            held = true;
            helperTook.wait();
        }
    };
    ScanOptions options;
    options.workers = 3;
    const ScanResult result = FileScanner(root(), options, seams).run();
    EXPECT_EQ(shapeOf(*result.tree), expected);
    // The set reduces the takes to distinct threads. The upper bound of three includes the caller,
    // so at most two helpers are allowed.
    const std::set<std::thread::id> walkers(threads.ids.begin(), threads.ids.end());
    EXPECT_GE(walkers.size(), 2u);
    EXPECT_LE(walkers.size(), 3u);
    EXPECT_EQ(threads.ids.front(), caller) << "the caller takes the root";
}

TEST_F(FileScannerThreads, PauseHoldsTheWalkAndResumeFinishesIt) {
    makeTree(5);
    // rootTaken tells the test that the walk is inside the hook, and release keeps it there.
    // Without the second gate the walk could take more folders before the pause is in force.
    Gate rootTaken, release;
    std::atomic<int> taken = 0;
    ScanSeams seams;
    seams.folderTaken = [&](const std::string& path) {
        ++taken;
        if (path != root()) return;
        rootTaken.open();
        release.wait();
    };
    ScanOptions options;
    options.workers = 2;
    FileScanner scanner(root(), options, seams);
    ScanResult result;
    std::atomic<bool> finished = false;
    std::thread runner([&] {
        // The result is written on this thread and read by the test after join(), which makes the
        // access orderly without a lock.
        result = scanner.run();
        finished = true;
    });
    rootTaken.wait();
    scanner.pause();
    EXPECT_TRUE(scanner.isPaused());
    // The pause is already set when the hook returns, so the root's entries are still committed
    // but its subfolders stay waiting. The count to wait for is six: the root and its five
    // subfolders.
    release.open();
    // The folder in hand is committed: its five subfolders are counted...
    while (scanner.progress().directories < 6) std::this_thread::yield();
    // ...but nothing more is taken and the walk does not end.
    EXPECT_EQ(taken.load(), 1);
    // The pause must also hold back the return of run(), not just the taking of folders.
    EXPECT_FALSE(finished.load());
    scanner.resume();
    EXPECT_FALSE(scanner.isPaused());
    runner.join();
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(shapeOf(*result.tree), uninterrupted());
}

TEST_F(FileScannerThreads, APausedScanWithNothingLeftWaitsForResume) {
    // The root is the only folder, so after its commit no work is left. Even so, run() may not
    // return until the pause is lifted.
    dir.writeFile("root/only", "o");
    Gate taken, release;
    ScanSeams seams;
    seams.folderTaken = [&](const std::string&) {
        taken.open();
        release.wait();
    };
    FileScanner scanner(root(), {}, seams);
    std::atomic<bool> finished = false;
    std::thread runner([&] {
        (void)scanner.run();
        finished = true;
    });
    // Waiting here makes sure that the pause arrives while the root is still in hand; otherwise
    // the scan could be over before it.
    taken.wait();
    scanner.pause();
    release.open();
    while (scanner.progress().files < 1) std::this_thread::yield();
    EXPECT_FALSE(finished.load());
    scanner.resume();
    runner.join();
    EXPECT_TRUE(finished.load());
}

TEST_F(FileScannerThreads, CancelWhilePausedEndsWithWhatWasCommitted) {
    makeTree(3);
    Gate rootTaken, release;
    ScanSeams seams;
    seams.folderTaken = [&](const std::string& path) {
        if (path != root()) return;
        rootTaken.open();
        release.wait();
    };
    FileScanner scanner(root(), {}, seams);
    ScanResult result;
    std::thread runner([&] { result = scanner.run(); });
    rootTaken.wait();
    scanner.pause();
    release.open();
    while (scanner.progress().directories < 4) std::this_thread::yield();
    // No resume follows: cancel alone has to wake the paused walk and end it. The wait above has
    // made sure that the root's three subfolders are already in the tree.
    scanner.cancel();
    runner.join();
    EXPECT_TRUE(result.cancelled);
    test::expectConsistentTree(*result.tree);
    EXPECT_EQ(result.tree->count(), 5); // the root and its four entries
    // Only root/top was committed, because the files inside the three subfolders were not read.
    EXPECT_EQ(result.files, 1);
    for (int i = 0; i < 3; ++i) {
        const auto folder = result.tree->index(root() + "/d" + std::to_string(i));
        ASSERT_TRUE(folder.has_value());
        EXPECT_EQ((*result.tree)[*folder].childCount, 0);
        // A folder left over by the cancel is a plain directory node without children; it isn't
        // marked skipped or unreadable.
        EXPECT_EQ((*result.tree)[*folder].flags, NodeFlags(NodeFlags::directory));
    }
}

TEST_F(FileScannerThreads, CancelAtAnyPointLeavesAConsistentTree) {
    makeTree(12);
    // The tree has 25 folders and the last stop is at the 24th take, so one folder is still
    // untaken at every stop and the scan must report itself as cancelled.
    for (const int stopAt : {1, 2, 5, 9, 17, 24}) {
        std::atomic<int> taken = 0;
        // Takes reported once the cancel has returned: only folders already in other threads'
        // hands may still show up, one per thread.
        std::atomic<bool> cancelled = false;
        std::atomic<int> takenAfterCancel = 0;
        // The hook needs the scanner, but the scanner is built from the hooks. The pointer closes
        // the circle and has to be set before run().
        FileScanner* self = nullptr;
        ScanSeams seams;
        seams.folderTaken = [&](const std::string&) {
            // The flag is raised after cancel() has returned, so takes that overlap with the call
            // itself are not held against the scanner.
            if (cancelled) ++takenAfterCancel;
            // The atomic increment gives each value to one thread, so exactly one of them cancels.
            if (++taken == stopAt) {
                self->cancel();
                cancelled = true;
            }
        };
        ScanOptions options;
        options.workers = 4;
        FileScanner scanner(root(), options, seams);
        self = &scanner;
        const ScanResult result = scanner.run();
        EXPECT_TRUE(result.cancelled) << stopAt;
        const ScanTree& tree = *result.tree;
        test::expectConsistentTree(tree);
        int64_t files = 0, folders = 0;
        for (int32_t i = 0; i < tree.count(); ++i) {
            const ScanNode node = tree[i];
            if (node.flags.contains(NodeFlags::directory)) {
                ++folders;
                // A folder is either committed whole or not read at all.
                if (node.childCount > 0) {
                    EXPECT_EQ(node.childCount, entryCount(tree.path(i))) << tree.path(i);
                }
            } else if (node.fileCount == 1) {
                ++files;
            }
        }
        EXPECT_EQ(result.files, files) << stopAt;
        EXPECT_EQ(result.directories, folders) << stopAt;
        // Three is the number of workers other than the one that cancelled, each of which may have
        // had one folder in hand.
        EXPECT_LE(takenAfterCancel.load(), 3) << "threads kept taking folders after the cancel";
    }
}

TEST_F(FileScannerThreads, ControlsAndProgressFromAnotherThreadDoNotChangeTheResult) {
    makeTree(20);
    const Shape expected = uninterrupted();
    // Thread timing differs from run to run, so several rounds cover more interleavings of the two
    // threads.
    for (int round = 0; round < 5; ++round) {
        ScanOptions options;
        options.workers = 3;
        FileScanner scanner(root(), options);
        std::atomic<bool> done = false;
        std::thread poller([&] {
            int64_t lastFiles = 0;
            // The loop looks at done just at the top, so a pause is followed by its resume in the
            // same pass. Leaving in between would keep the walk paused and run() would not return.
            while (!done) {
                const ScanProgress progress = scanner.progress();
                // Successive readings may repeat a value, but the count must not fall.
                EXPECT_GE(progress.files, lastFiles);
                lastFiles = progress.files;
                scanner.pause();
                (void)scanner.isPaused();
                scanner.resume();
            }
        });
        const ScanResult result = scanner.run();
        done = true;
        poller.join();
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(shapeOf(*result.tree), expected);
        EXPECT_EQ(scanner.progress().files, result.files);
    }
}

// Control calls before the walk, on a scanning thread while it holds the root, and from the
// caller afterwards, in every order that must still end: the walk returns, cancelled exactly when
// a cancel came, whole when none did; controls after the end change nothing.
TEST_F(FileScannerThreads, EveryOrderOfControlsEnds) {
    enum Control { pause, resume, cancel };
    struct Case {
        const char* name;
        std::vector<Control> before, whileRootInHand, afterwards;
        bool cancelled;
    };
    // A cancel is final: a resume or pause that follows it doesn't revive the scan. A resume with
    // nothing paused has no effect, and a pause made before run() holds the walk until it is
    // lifted.
    const Case cases[] = {
        {"cancel before the walk", {cancel}, {}, {}, true},
        {"pause and cancel before the walk", {pause, cancel}, {}, {}, true},
        {"paused before the walk, resumed later", {pause}, {}, {resume}, false},
        {"resume before anything was paused", {resume}, {}, {}, false},
        {"paused in hand, cancelled later", {}, {pause}, {cancel}, true},
        {"paused in hand, resumed later", {}, {pause}, {resume}, false},
        {"cancel then resume in hand", {}, {cancel, resume}, {}, true},
        {"cancel then pause in hand", {}, {cancel, pause}, {}, true},
        {"pause, resume, pause in hand, then cancel", {}, {pause, resume, pause}, {cancel}, true},
    };
    makeTree(6);
    const Shape whole = uninterrupted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int workers : {1, 3}) {
            FileScanner* self = nullptr;
            // The lambda captures the pointer by reference, so it sees the scanner assigned
            // further down although it is created while the pointer is still null.
            const auto apply = [&self](const std::vector<Control>& controls) {
                for (const Control control : controls) {
                    if (control == pause) self->pause();
                    if (control == resume) self->resume();
                    if (control == cancel) self->cancel();
                }
            };
            Gate controlled;
            std::atomic<int> taken = 0;
            ScanSeams seams;
            seams.folderTaken = [&](const std::string& path) {
                ++taken;
                if (path != root()) return;
                // These calls come from a walking thread that has the root in hand, so the
                // controls must work from inside the hook without blocking on the scanner itself.
                apply(c.whileRootInHand);
                controlled.open();
            };
            ScanOptions options;
            options.workers = workers;
            FileScanner scanner(root(), options, seams);
            self = &scanner;
            apply(c.before);
            const bool cancelledBefore = std::ranges::find(c.before, cancel) != c.before.end();
            ScanResult result;
            std::thread runner([&] { result = scanner.run(); });
            // The wait makes sure that the controls in hand come before the later ones. It is
            // skipped when there are none, because after an early cancel the hook doesn't run and
            // the gate would stay shut.
            if (!c.whileRootInHand.empty()) controlled.wait();
            apply(c.afterwards);
            runner.join();
            // Controls after the end change nothing.
            apply({pause, cancel, resume});
            // The controls issued after join() include a cancel, so this also checks that a
            // finished result isn't altered by it.
            EXPECT_EQ(result.cancelled, c.cancelled) << workers;
            test::expectConsistentTree(*result.tree);
            // Cancelled before the start, the walk takes no folder and the tree holds just the
            // root node.
            if (cancelledBefore) {
                EXPECT_EQ(taken.load(), 0);
                EXPECT_EQ(result.tree->count(), 1);
            }
            // Without a cancel the tree must be complete. With one it may stop at different
            // points, so only its consistency is checked.
            if (!c.cancelled) {
                EXPECT_EQ(shapeOf(*result.tree), whole) << workers;
            }
            EXPECT_EQ(scanner.progress().files, result.files);
        }
    }
}

} // namespace
} // namespace pelx
