#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DuplicateDetection/DuplicateOptions.h"
#include "DuplicateDetection/DuplicateProgress.h"
#include "DuplicateDetection/DuplicateResult.h"
#include "Workers/WorkerStatus.h"

namespace pelx {

class ScanTree;

/// Finds files with byte-identical contents in a finished scan tree, never walking the disk
/// again. Three stages, cheapest first, so whole files are read only where they can still be
/// duplicates:
///   1. grouping: files of equal logical size are put together, in memory;
///   2. sampling: of each file above 48 KiB, three 16 KiB windows (start, middle, end) are
///      digested together; smaller files pass on by size alone;
///   3. hashing: the survivors are read in full with SHA-256; equal size and digest make a group.
///      Files of one size are read side by side (`ContentMatcher`), so identical copies share
///      one digest and a file whose bytes part from every other's is read no further.
///
/// A finder serves one search: its cancel flag stays set and its counters are never reset.
///
/// Threading: `run` blocks its caller while a pool of worker threads reads (per stage at most
/// the worker count, never more threads than items). `progress` and `cancel` keep the worker
/// contract of Workers/WorkerStatus.h: any thread, any time, one short lock at most; the cancel
/// test comes before every file and before each chunk of the full reading. The tree must not change
/// during `run`.
class DuplicateFinder {
public:
    /// A sample of one file (path, scanned size): any byte string that is equal for equal
    /// contents, or nothing when the file cannot be sampled. Called from several threads at once.
    using Sampler = std::function<std::optional<std::string>(const std::string& path, int64_t size)>;

    /// An empty `sampler` means the default.
    explicit DuplicateFinder(Sampler sampler = sampleHash);
    DuplicateFinder(const DuplicateFinder&) = delete;
    DuplicateFinder& operator=(const DuplicateFinder&) = delete;

    /// Searches the files under `options.under` and returns the groups found, in result order.
    /// Throws only what the sampler throws (or `std::bad_alloc`): the search then ends, no
    /// further file is read, and the first such exception reaches the caller once every worker
    /// has stopped. Files that could not be sampled or fully hashed (vanished, replaced, changed
    /// size, unreadable) are listed in `unreadable` unless the search was cancelled by then.
    /// Two names found to open the same file are never two copies: the first met stands for the
    /// file and lists the others in its `hardLinkPaths`, whatever the tree's link flags say.
    /// Cancelled: no groups, `cancelled` true, the counts gathered so far.
    [[nodiscard]] DuplicateResult run(const ScanTree& tree, const DuplicateOptions& options = {});

    /// Stops the search: workers take no further item and full hashing stops after the current
    /// chunk; no file is read after it. Before `run`, `run` reads no file. Any thread.
    void cancel();

    /// A copy of the current state. Any thread.
    [[nodiscard]] DuplicateProgress progress() const;

    /// The default sampler: one SHA-256 (32 raw bytes) over the 16 KiB windows at the start,
    /// the middle and the end of the file. Nothing when the file cannot be opened, is not a
    /// regular file, no longer has `size` bytes, or a read fails.
    [[nodiscard]] static std::optional<std::string> sampleHash(const std::string& path, int64_t size);

    /// Files up to this size are not sampled: three windows would cover them whole.
    static constexpr int64_t sampleWindow = 16'384;
    static constexpr int64_t unsampledSize = 3 * sampleWindow;

private:
    struct WorkItem {
        int64_t size;
        int32_t node;
    };
    using Transform = std::function<std::optional<std::string>(const WorkItem&)>;
    /// Further hard-link names met by the search, by (device, inode) of the file.
    struct Links;

    /// Stage 1: the files that share their size with another, as work; further hard-link
    /// names go to `links` instead.
    [[nodiscard]] std::vector<WorkItem> groupBySize(const ScanTree& tree, const DuplicateOptions& options,
                                                    Links& links) const;
    /// Stage 2: the items whose size and sample are shared with another.
    [[nodiscard]] std::vector<WorkItem> sample(const ScanTree& tree, const std::vector<WorkItem>& items,
                                               int workers);
    /// Stage 3: the groups of items whose size and full digest agree, files in path order.
    [[nodiscard]] std::vector<DuplicateGroup> hash(const ScanTree& tree, const std::vector<WorkItem>& items,
                                                   int workers, const Links& links);
    /// Runs `transform` over `items` on min(items, workers) threads at the lowest I/O priority;
    /// results in item order, nothing for items not run because of a cancel. Rethrows the first
    /// exception of `transform` once every thread has stopped.
    [[nodiscard]] std::vector<std::optional<std::string>>
    parallelMap(const std::vector<WorkItem>& items, int workers, const Transform& transform);

    void enterStage(DuplicateProgress::Stage stage, int filesTotal);
    void recordUnreadable(const std::string& path);

    WorkerStatus<DuplicateProgress> status_;
    std::vector<std::string> unreadable_; // guarded by status_'s lock

    const Sampler sampler_;
};

} // namespace pelx
