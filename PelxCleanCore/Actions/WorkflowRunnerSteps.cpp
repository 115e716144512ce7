// What each kind of step does (part of WorkflowRunner).
#include <chrono>
#include <limits>
#include <sys/stat.h>

#include "Actions/WorkflowError.h"
#include "Actions/WorkflowRunner.h"
#include "CleanupPlanner/CleanupCatalog.h"
#include "CleanupPlanner/DownloadsFolder.h"
#include "DuplicateDetection/DuplicateFinder.h"
#include "FileScanner/FileScanner.h"
#include "SafeDeletion/DeletionEngine.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/LeftOutPlaces.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

/// Catalog locations smaller than this are not worth a line in a review.
constexpr int64_t catalogMinimumSize = 65'536;

/// `megabytes` × 1,000,000, held to the 64-bit range: a size past it admits no file anyway.
int64_t bytesOfMegabytes(int64_t megabytes) {
    int64_t bytes = 0;
    // The builtin returns true when the product does not fit, so a positive overflow is held at
    // the 64-bit maximum and a negative one becomes 0. For example, 1 gives 1,000,000, while
    // 9,223,372,036,855 is just past the limit and gives the maximum.
    if (__builtin_mul_overflow(megabytes, int64_t{1'000'000}, &bytes))
        return megabytes > 0 ? std::numeric_limits<int64_t>::max() : 0;
    return bytes;
}

double secondsOf(Date date) { return std::chrono::duration<double>(date.time_since_epoch()).count(); }

/// The cleanup item of `copy`, a redundant copy of `group` whose first file stays.
CleanupItem redundantCopy(const DuplicateGroup& group, const DuplicateFile& copy) {
    // The group must hold at least one file, because `front()` on an empty list is undefined;
    // `findDuplicates` skips groups of fewer than two before it calls this.
    const std::string& kept = group.files.front().path;
    CleanupItem item;
    item.path = copy.path;
    item.category = CleanupCategory::duplicate;
    item.risk = Risk::review;
    item.reason = L("Identical content (SHA-256) to %@.", abbreviatingHome(kept));
    item.consequence = L("This copy goes to the Trash; the other copy stays where it is.");
    // Identical content means one logical length for the whole group, whereas the space taken on
    // disk can differ from copy to copy and so comes from the copy itself.
    item.measurement.logical = group.logicalSize;
    item.measurement.allocated = copy.allocatedSize;
    item.measurement.privateSize = copy.privateSize;
    item.measurement.files = 1;
    item.measurement.modified = copy.modified;
    item.measurement.fileID = copy.fileID;
    item.measurement.fileType = S_IFREG;
    item.verifyAgainst = kept;
    return item;
}

} // namespace

void WorkflowRunner::scanFolder(const WorkflowStep& step, int index, RunState& state) {
    state.tree.reset(); // one tree at a time, also while the next is read
    FileScanner scanner(step.path(), ScanOptions{});
    const ScanResult result = scanner.run();
    state.tree = result.tree;
    // Three placeholders are followed by four arguments: the bare count comes first and fills none
    // of them, and the same count is passed again as formatted text.
    note(index, Ln("Scanned %@: %@ files, %@.", result.files, abbreviatingHome(step.path()),
                   ByteFormat::count(result.files),
                   ByteFormat::string((*state.tree)[ScanTree::root].allocatedSize)));
}

void WorkflowRunner::findDuplicates(const WorkflowStep& step, int index, RunState& state) {
    // The search reads the tree left by an earlier scan step, so without one there is nothing to
    // compare.
    if (!state.tree) throw WorkflowError(WorkflowError::Kind::duplicatesWithoutScan);
    DuplicateOptions options;
    options.minimumSize = bytesOfMegabytes(step.number());
    options.includePackageContents = false;
    options.places = LeftOutPlaces::of(home_, policy_->applicationInsides());
    options.under = ScanTree::root;
    options.workers = 0;
    DuplicateFinder finder;
    const DuplicateResult result = finder.run(*state.tree, options);
    for (const DuplicateGroup& group : result.groups) {
        if (group.files.size() < 2) continue;
        // Starts at 1 because the file at 0 is the one `redundantCopy` names as kept. In a group
        // A, B, C where C has further hard links, only B is collected.
        for (size_t i = 1; i < group.files.size(); ++i)
            // A file with further names frees nothing when one name goes.
            if (group.files[i].hardLinkPaths.empty())
                state.collected.push_back(redundantCopy(group, group.files[i]));
    }
    // Counts groups, not collected items: a group whose further copies all have hard links is
    // still included here.
    note(index, L("Found %d duplicate groups.", result.groups.size()));
}

void WorkflowRunner::collectCatalog(const WorkflowStep& step, int index, RunState& state) {
    const bool caches = step.kind() == WorkflowStep::Kind::collectCaches;
    const std::vector<CleanupItem> found = CleanupCatalog::discover(
        caches ? CleanupCatalog::Section::caches : CleanupCatalog::Section::developer, home_,
        catalogMinimumSize, {});
    int64_t kept = 0;
    for (const CleanupItem& item : found) {
        // Anything above low risk is neither collected nor counted, so five locations found with
        // two at low risk are logged as 2.
        if (item.risk != Risk::low) continue;
        state.collected.push_back(item);
        ++kept;
    }
    note(index, caches ? L("Found %d cache and log locations.", kept)
                       : L("Found %d developer data locations.", kept));
}

void WorkflowRunner::collectDownloads(const WorkflowStep& step, int index, RunState& state) {
    const DownloadsFolder folder = DownloadsFolder::of(home_, places_);
    // A folder that is another's place, or cannot be read, collects nothing: the run says why.
    if (folder.problem) {
        // Returning here ends this step but not the run; what earlier steps collected stays in
        // `state.collected`.
        note(index, folder.problem->text);
        return;
    }
    const std::vector<DownloadEntry>& entries = folder.entries;
    // In seconds as floating point: a day count of any size stays comparable, never overflows.
    const double now = secondsOf(std::chrono::system_clock::now());
    // A day is taken as 86,400 seconds, not as a calendar day: 30 days puts the cutoff 2,592,000
    // seconds before `now`.
    const double cutoff = now - static_cast<double>(step.number()) * 86'400.0;
    int64_t appended = 0;
    for (const DownloadEntry& entry : entries) {
        // The date added decides when it is known; the modification date stands in for it
        // otherwise.
        const std::optional<Date> arrived = entry.added ? entry.added : entry.measurement.modified;
        // An entry with no date counts as arriving now, which is not before the cutoff for an age
        // of zero or more days, so it is left alone. An entry exactly at the cutoff is left too.
        if (!((arrived ? secondsOf(*arrived) : now) < cutoff)) continue;
        state.collected.push_back(entry.cleanupItem(std::chrono::system_clock::now()));
        ++appended;
    }
    note(index, L("Found %d downloads older than %d days.", appended, step.number()));
}

bool WorkflowRunner::review(int index, RunState& state, WorkflowReviewer& reviewer) {
    const CleanupPlan plan(state.collected);
    if (plan.isEmpty()) {
        // Dropping any earlier approval makes a following move step find nothing confirmed,
        // instead of acting on an answer to another review.
        state.approval.reset();
        note(index, L("Nothing to review."));
        return true;
    }
    std::optional<ReviewApproval> answer = ask(reviewer, ReviewRequest(plan));
    // No answer means a declined or cancelled review, and false tells the caller to end the run,
    // so no later move step is reached.
    if (!answer) {
        note(index, L("Review cancelled. Nothing was removed."));
        return false;
    }
    // Read before the move below, which leaves `answer` with a moved-from plan.
    const size_t confirmed = answer->plan.items().size();
    state.approval = std::move(answer);
    note(index, L("Confirmed %d items.", confirmed));
    return true;
}

void WorkflowRunner::moveToTrash(int index, RunState& state) {
    if (!state.approval) {
        note(index, L("Nothing was confirmed; nothing removed."));
        return;
    }
    DeletionEngine engine(*policy_, trasher_);
    engine.observe(moveObserver_);
    // Lets `cancel` reach the engine while it works. The destructor clears the pointer also when
    // `execute` throws, and since `published` is declared after `engine` it is destroyed first, so
    // the pointer does not outlive what it points to. Both ends take the lock briefly, leaving it
    // free during the deletion.
    struct Published {
        WorkflowRunner& runner;
        explicit Published(WorkflowRunner& owner, DeletionEngine& engine) : runner(owner) {
            const std::lock_guard guard(runner.lock_);
            runner.moveInProgress_ = &engine;
        }
        ~Published() {
            const std::lock_guard guard(runner.lock_);
            runner.moveInProgress_ = nullptr;
        }
    } published(*this, engine);
    // As with a review: the engine is published before the flag is read, so a cancel that came
    // after the last step's test still stops the move.
    if (cancelled_.isSet()) engine.cancel();
    DeletionReport report = engine.execute(state.approval->plan, state.approval->authorization,
                                           DeletionMode::moveToTrash, state.runningBundleIDs);
    // An approval serves one move. With the collected items cleared as well, a later review offers
    // only what was collected after this point.
    state.approval.reset();
    state.collected.clear();
    // The counts are taken before the report is moved into `reports_`.
    const int64_t moved = report.count(DeletionStatus::movedToTrash);
    const int64_t skipped = report.count(DeletionStatus::skipped);
    const int64_t failed = report.count(DeletionStatus::failed);
    {
        // The inner block releases the lock before `note`, which writes to the log guarded by the
        // same non-recursive mutex.
        const std::lock_guard guard(lock_);
        reports_.push_back(std::move(report));
    }
    note(index, L("Moved %d items to the Trash; %d skipped, %d failed.", moved, skipped, failed));
}

} // namespace pelx
