#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "FileScanner/DirectoryBatch.h"
#include "FileScanner/OpenFolders.h"
#include "FileScanner/ScanError.h"
#include "FileScanner/ScanIssue.h"
#include "FileScanner/ScanOptions.h"
#include "FileScanner/ScanProgress.h"
#include "FileScanner/ScanResult.h"
#include "FileScanner/ScanSeams.h"
#include "FileScanner/ScanTree.h"
#include "Workers/CancelFlag.h"

namespace pelx {

/// Walks one folder tree with a few threads into a `ScanTree`. Made for one root and one set of
/// options, run once, then dropped: its cancel flag stays set and its counters are never reset.
///
/// Threading: `run` walks on its caller's thread and starts helper threads (1 MiB stacks) only
/// while folders wait and every walker is busy, up to `threadCount` walkers in all, so a small
/// tree costs no thread at all. Walkers take folders from one shared stack, read each without a
/// lock and commit it under the scanner's one lock, which also guards the counters `progress`
/// copies. `cancel`, `pause`, `resume`, `isPaused` and `progress` keep the worker contract of
/// Workers/WorkerStatus.h: any thread, any time, also before or after `run`. The cancel test
/// comes before every folder taken.
class FileScanner {
public:
    /// `root` is made absolute (against the working folder), "." and ".." components and
    /// doubled or trailing slashes are dropped ("/" stays "/"); the bytes are kept otherwise.
    explicit FileScanner(const std::string& root, ScanOptions options = {}, ScanSeams seams = {});
    ~FileScanner();
    FileScanner(const FileScanner&) = delete;
    FileScanner& operator=(const FileScanner&) = delete;

    /// Walks the tree and returns it rolled up. Throws `ScanError` when the root does not exist
    /// (rootNotFound), is not a folder or is a symbolic link (rootNotDirectory), or cannot be
    /// examined or opened (rootUnreadable, with the error number). A cancelled walk returns
    /// normally with `cancelled` set and the tree as far as it was read. Call once.
    [[nodiscard]] ScanResult run();

    /// Stops the walk: folders in hand are finished, nothing more is taken. Also ends a pause.
    void cancel();
    /// Holds the walk after the folders in hand; `run` does not return while paused.
    void pause();
    void resume();
    [[nodiscard]] bool isPaused() const;
    /// A consistent snapshot of the counters.
    [[nodiscard]] ScanProgress progress() const;

    [[nodiscard]] const std::string& rootPath() const { return rootPath_; }
    [[nodiscard]] const ScanOptions& options() const { return options_; }

    /// The most threads `run` walks with, its caller's included: `options.workers` when above
    /// 0, else the processor count limited to 1 to 3.
    [[nodiscard]] int threadCount() const;

private:
    /// A folder still to read. No path is kept: a folder is opened by name from its parent.
    struct Pending {
        int32_t node;
        int32_t device;    ///< as the parent's listing reported it
        int32_t depth;     ///< 0 for the root
        size_t pathLength; ///< bytes of its absolute path
    };
    /// A folder a thread took, with what opening it needs.
    struct Taken {
        Pending item;
        int parentFd = -1; ///< held from the open folders until the commit; -1 for the root
        int openError = 0; ///< why the parent could not be reached again, else 0
        std::string name;  ///< its name in the parent
        std::string path;  ///< only when a seam asks for it
    };
    /// Exact (device, inode) pair: a packed key can collide and silently drop a subtree.
    struct FileKey {
        uint64_t device;
        uint64_t fileID;
        friend bool operator==(const FileKey&, const FileKey&) = default;
    };
    struct FileKeyHash {
        size_t operator()(const FileKey& key) const noexcept;
    };
    struct RootStatus {
        int32_t device;
        uint64_t mountID;
        uint64_t fileID;
        int64_t modified;
    };
    using Clock = std::chrono::steady_clock;

    /// Throws `ScanError` for an unusable root; else keeps it open in `rootFd_`.
    [[nodiscard]] RootStatus validateRoot();
    /// The body of each walker: take the last queued folder, read it, commit it.
    void worker();
    /// Under the lock: one more walker, unless the system refuses a thread (then no more are
    /// asked for).
    void startHelper();
    /// Under the lock: the next folder to read, and its parent's descriptor held for opening it.
    [[nodiscard]] Taken take();
    /// Opens the folder from its parent without following a link, reads it outside the lock.
    void readAndCommit(const Taken& taken, DirectoryBatch& batch);
    [[nodiscard]] bool isOtherMount(int fd) const;
    /// Records the folder's entries (and its reading error, worded as `failureKind`) under the
    /// lock, or marks it a boundary, keeps its descriptor `fd` for its subfolders, ends the
    /// thread's hold on it and on its parent and wakes every thread.
    void commit(const Taken& taken, const DirectoryBatch& batch, int failure, ScanIssue::Kind failureKind,
                int fd, bool boundary);
    // Under the lock:
    void appendChildren(const Pending& item, const DirectoryBatch& batch);
    void classifyFile(const RawEntry& entry, int32_t index, ScanNode& node);
    /// The absolute byte path of the folder's entry `name`, for an issue.
    [[nodiscard]] std::string childPath(const Pending& item, std::string_view name) const;
    /// Flags a file or link with two or more names `hardLinked`, and `hardLinkDuplicate` when its
    /// (device, inode) was met before.
    void markHardLink(const RawEntry& entry, ScanNode& node);
    void classifyFolder(const Pending& item, std::string_view name, const RawEntry& entry, int32_t index,
                        ScanNode& node);
    /// Adds every node into its parent, last to first, once all threads have ended.
    void aggregate();

    const std::string rootPath_;
    const ScanOptions options_;
    const ScanSeams seams_;

    CancelFlag cancelled_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    // Guarded by lock_.
    std::vector<Pending> queue_;
    int active_ = 0;      ///< walkers with a folder in hand
    int walkers_ = 0;     ///< the caller and the helpers started
    int walkerLimit_ = 0; ///< `threadCount`, lowered when a thread is refused
    std::vector<pthread_t> helpers_;
    bool pausedFlag_ = false;
    std::shared_ptr<ScanTree> tree_;
    std::vector<ScanIssue> issues_;
    std::unordered_set<FileKey, FileKeyHash> seenDirectories_;
    std::unordered_set<FileKey, FileKeyHash> seenHardLinks_;
    int64_t fileCount_ = 0;
    int64_t dirCount_ = 0;
    int64_t bytes_ = 0;
    int32_t current_ = -1; ///< the folder last taken
    std::unique_ptr<OpenFolders> openFolders_;
    bool sawPrivate_ = false;
    Clock::time_point startTime_;
    Date startDate_;

    // Set at creation, then only read.
    /// Folders can be met twice only through another mount (Linux has no folder hard links),
    /// so the seen-set is kept only when the walk may enter other mounts; this saves about
    /// 40 bytes a folder.
    const bool tracksFolders_;
    /// The lengths of the excluded paths: only a folder whose path has one of them is compared.
    const std::set<size_t> excludedLengths_;

    // Written by run() before any thread starts, then only read.
    int rootFd_ = -1;
    int32_t rootDevice_ = 0;
    uint64_t rootMountID_ = 0;
    /// Whether the root's file system can share blocks: folders on its device are not asked
    /// for sharing when it cannot, which spares every folder a refused request.
    bool rootSharesBlocks_ = false;
};

} // namespace pelx
