#include "SafeDeletion/DeletionEngine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "DuplicateDetection/IdenticalContents.h"
#include "Platform/Files/BirthTime.h"
#include "Platform/Files/PathComponents.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

namespace {

/// A date to the microsecond: the precision a stored report keeps.
Date toMicroseconds(Date date) { return std::chrono::time_point_cast<std::chrono::microseconds>(date); }

std::pair<DeletionStatus, std::string> outcomeOf(const TrashError& error) {
    switch (error.kind) {
    case TrashError::Kind::noTrash:
        return {DeletionStatus::requiresManualAction,
                L("This volume has no Trash. Remove the item in Finder if you accept permanent deletion.")};
    case TrashError::Kind::readOnly:
        return {DeletionStatus::failed, L("The volume is read-only.")};
    case TrashError::Kind::permissionDenied:
        return {DeletionStatus::failed, L("Permission denied by macOS.")};
    case TrashError::Kind::vanished:
        return {DeletionStatus::skipped, L("Already gone.")};
    case TrashError::Kind::diskGone:
        return {DeletionStatus::failed, L("Its disk was removed during the cleanup.")};
    case TrashError::Kind::replaced:
        return {DeletionStatus::skipped, L("Replaced by a different item since the scan.")};
    case TrashError::Kind::notInTrash:
        return {DeletionStatus::skipped, L("Permanent deletion is reserved for items already in the Trash.")};
    case TrashError::Kind::other:
        break;
    }
    return {DeletionStatus::failed, error.description()};
}

/// True when removing the plan also removes `keep`: it is an item itself, or some folder item's
/// path followed by "/" begins it (checked at each "/" of `keep`, so large plans stay linear).
bool planRemoves(const std::string& keep, const DeletionEngine::PlanPaths& paths) {
    if (paths.items.contains(keep)) return true;
    for (size_t slash = keep.find('/', 1); slash != std::string::npos; slash = keep.find('/', slash + 1))
        if (paths.folders.contains(keep.substr(0, slash))) return true;
    return false;
}

/// True when the item at the path is not the one measured. A freed inode number goes to the next
/// new file, so the type and, where the file system reports it, the birth time must match too.
/// Never a folder's change time: it moves whenever an entry inside the folder does.
bool replacedSinceMeasured(const CleanupItem& item, const struct stat& status) {
    const Measurement& measured = item.measurement;
    if (measured.fileID == 0) return false; // not measured on disk: nothing to compare
    return measured.fileID != static_cast<uint64_t>(status.st_ino) ||
           measured.isDirectory != S_ISDIR(status.st_mode) ||
           (measured.fileType != 0 && measured.fileType != (status.st_mode & S_IFMT)) ||
           (measured.born && birthTimeAt(AT_FDCWD, item.path.c_str()) != measured.born);
}

} // namespace

DeletionEngine::DeletionEngine(SafetyPolicy policy, std::shared_ptr<Trasher> trasher,
                               DeletionEnvironment environment)
    : policy_(std::move(policy)), trasher_(std::move(trasher)), environment_(std::move(environment)) {}

DeletionEngine::DeletionEngine(Makers makers, DeletionEnvironment environment)
    : makers_(std::move(makers)), environment_(std::move(environment)) {}

void DeletionEngine::cancel() { status_.cancel(); }

int64_t DeletionEngine::completed() const { return status_.progress(); }

DeletionReport DeletionEngine::execute(const CleanupPlan& plan, const CleanupAuthorization& authorization,
                                       DeletionMode mode, const std::set<std::string>& runningBundleIDs) {
    if (makers_.policy) policy_.emplace(std::exchange(makers_.policy, {})());
    if (makers_.trasher) trasher_ = std::exchange(makers_.trasher, {})();
    DeletionReport report;
    report.id = DeletionReport::newId();
    report.started = toMicroseconds(environment_.now());
    report.mode = mode;
    const std::vector<CleanupItem>& items = plan.items();
    const std::string firstFolder = items.empty() ? std::string() : parentPath(items.front().path);
    if (!items.empty()) report.freeBefore = environment_.freeSpace(firstFolder);

    if (mode == DeletionMode::moveToTrash) mounts_.emplace(environment_.mountTable());
    PlanPaths planPaths;
    for (const CleanupItem& item : items) {
        planPaths.items.insert(item.path);
        if (item.measurement.isDirectory) planPaths.folders.insert(item.path);
    }
    for (const CleanupItem& item : items) {
        report.records.push_back(recordFor(item, planPaths, authorization, mode, runningBundleIDs, report));
        if (record_.keep && !record_.keep(report) && !stopped_) stopForRecord();
        status_.update([](int64_t& done) { ++done; });
    }

    if (!items.empty()) report.freeAfter = environment_.freeSpace(firstFolder);
    report.finished = toMicroseconds(environment_.now());
    report.cancelled = status_.isCancelled();
    return report;
}

void DeletionEngine::stopForRecord() {
    stopped_ = record_.stopText();
    status_.cancel();
}

DeletionRecord DeletionEngine::recordFor(const CleanupItem& item, const PlanPaths& planPaths,
                                         const CleanupAuthorization& authorization, DeletionMode mode,
                                         const std::set<std::string>& runningBundleIDs,
                                         const DeletionReport& sofar) {
    DeletionRecord record;
    record.path = item.path;
    record.logicalSize = item.measurement.logical;
    record.allocatedSize = item.measurement.allocated;
    record.category = item.category;
    const auto finished = [&record](DeletionStatus status, std::string detail) {
        record.status = status;
        record.detail = std::move(detail);
        return record;
    };
    const auto skipped = [&finished](std::string detail) {
        return finished(DeletionStatus::skipped, std::move(detail));
    };

    if (stopped_) return skipped(*stopped_);
    if (status_.isCancelled()) return skipped(L("Cancelled before this item."));
    if (!authorization.covers(item.path)) return skipped(L("Not part of the confirmed selection."));
    if (item.risk == Risk::high && !authorization.highRiskAcknowledged)
        return skipped(L("High-risk item not explicitly acknowledged."));
    const SafetyPolicy::Verdict verdict = policy_->evaluate(item.path);
    if (!verdict.isAllowed()) return skipped(L("Protected: %@", verdict.reason));
    if (mode == DeletionMode::permanent &&
        (item.category != CleanupCategory::trash || !trasher_->holdsInTrash(item.path)))
        return skipped(L("Permanent deletion is reserved for items already in the Trash."));
    // Trashing it again would move it to a second slot and orphan its first record.
    if (mode == DeletionMode::moveToTrash &&
        (policy_->isInTrash(item.path) || trasher_->holdsInTrash(item.path)))
        return skipped(L("Already in the Trash; delete it from the Trash instead."));

    struct stat status {};
    if (::lstat(item.path.c_str(), &status) != 0) {
        if (errno == ENOENT) return skipped(L("Already gone."));
        auto [failure, detail] = outcomeOf(TrashError::fromErrno(errno, "stat", item.path));
        return finished(failure, std::move(detail));
    }
    if (replacedSinceMeasured(item, status))
        return skipped(L("Replaced by a different item since the scan."));
    if (!S_ISDIR(status.st_mode) && !item.measurement.isDirectory &&
        item.measurement.logical != status.st_size)
        return skipped(L("Changed since the scan (size differs)."));

    std::string running;
    for (const std::string& identifier : item.closeFirst)
        if (runningBundleIDs.contains(identifier)) running += (running.empty() ? "" : ", ") + identifier;
    if (!running.empty())
        return finished(DeletionStatus::requiresManualAction, L("Quit %@ first, then try again.", running));

    if (item.verifyAgainst) {
        const std::string& keep = *item.verifyAgainst;
        if (planRemoves(keep, planPaths))
            return skipped(L("The copy to keep is also selected; nothing would remain."));
        struct stat kept {};
        if (::lstat(keep.c_str(), &kept) != 0) return skipped(L("The copy to keep no longer exists."));
        if (kept.st_dev == status.st_dev && kept.st_ino == status.st_ino)
            return skipped(L("Same file under another name (hard link); removing it frees nothing."));
        if (!identicalContents(item.path, keep))
            return skipped(L("No longer identical to the copy to keep."));
    }

    // Moving a folder would carry along whatever is mounted in it. Permanent removal never
    // enters another mount.
    if (mounts_)
        if (const std::optional<MountGuard::Held> mount = mounts_->heldMount(item.path))
            return skipped(mount->isItem
                               ? L("%@ is where another disk or folder is mounted. It was left alone.",
                                   abbreviatingHome(item.path))
                               : L("%@ holds %@, where another disk or folder is mounted. It was left alone.",
                                   abbreviatingHome(item.path), abbreviatingHome(mount->mountPoint)));

    // The trasher acts only if the name still leads to the file examined above.
    const FileIdentity checked = FileIdentity::of(status);
    if (mode == DeletionMode::permanent) {
        if (const std::optional<TrashError> error = trasher_->remove(item.path, checked)) {
            auto [failure, detail] = outcomeOf(*error);
            return finished(failure, std::move(detail));
        }
        return finished(DeletionStatus::permanentlyDeleted, L("Removed. This cannot be undone."));
    }
    // Noted before each slot it tries, so that a run ended at any step leaves no Trash entry
    // that nothing can put back; an item that cannot be noted does not move.
    DeletionRecord pending = record;
    pending.status = DeletionStatus::movedToTrash;
    pending.detail = L("In the Trash until it is emptied.");
    // Born when it was, so that a later file given its freed inode is not taken for it.
    pending.trashIdentity = TrashedFile{checked.inode, birthTimeAt(AT_FDCWD, item.path.c_str()), {}};
    std::optional<TrashVolume> noted;
    const auto note = [&](const std::string& location, const TrashVolume& volume,
                          const std::string& deleted) {
        noted = volume;
        if (!record_.noteMove) return true;
        pending.trashPath = location;
        // The entry it writes, which tells its disk where no UUID can.
        pending.trashIdentity->deleted = deleted;
        if (record_.noteMove(sofar, pending, volume)) return true;
        stopForRecord();
        return false;
    };
    Trash::Move move = trasher_->trash(item.path, checked, note);
    if (stopped_) return skipped(*stopped_);
    if (move.error) {
        auto [failure, detail] = outcomeOf(*move.error);
        return finished(failure, std::move(detail));
    }
    if (!move.location)
        return finished(DeletionStatus::movedToTrash,
                        L("Moved to the Trash; its new location was not reported."));
    record.trashPath = std::move(move.location);
    record.trashIdentity = move.trashed;
    if (record.trashIdentity) record.trashVolume = noted;
    return finished(DeletionStatus::movedToTrash, L("In the Trash until it is emptied."));
}

} // namespace pelx
