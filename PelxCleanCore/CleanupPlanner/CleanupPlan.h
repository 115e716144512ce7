#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CleanupPlanner/CleanupItem.h"
#include "CleanupPlanner/Risk.h"
#include "StorageAccounting/RecoverableEstimate.h"

namespace pelx {

/// The exact list of items one removal run acts on, in normalised form. An item's place is its
/// `measurement.realPath` (its folder resolved when it was measured, the item itself not
/// followed) or, when that is unknown (an item of the storage map, or a folder on a mount that did
/// not answer), its path as written; its file is `measurement.identity()`. An item whose place is
/// unknown is compared as written against both the written path and the place of the others.
/// 1. no two items share a place, and no two measured items are one file (device and inode): of
///    a group, the first given whose path is its place stays (so the run's record and Put Back
///    name the file where it is), else the first given. Two hard links of one file are both where
///    they are: the first given stays, and the other name is left alone;
/// 2. no item's place lies inside (+ "/") the written path or the place of another item whose
///    measurement is a directory: reached through a linked folder or a linked home, a file inside
///    a selected folder goes with it;
/// 3. largest allocated size first; equal sizes shorter place first (user-perceived characters),
///    then the order in which they were given.
/// A link and the file it leads to are two items. An item not measured on disk has no identity
/// and is never taken as one file with another: it is compared by its place only. Nothing is read
/// from the disk here. Every total is computed from `items()` on each call. An immutable value: build
/// a new plan to change the selection. Callable from any thread.
class CleanupPlan {
public:
    /// The items of one risk, in plan order.
    struct RiskGroup {
        Risk risk = Risk::low;
        std::vector<CleanupItem> items;

        friend bool operator==(const RiskGroup&, const RiskGroup&) = default;
    };

    /// The empty plan.
    CleanupPlan() = default;
    /// Normalises `items`, given in any order and possibly overlapping, by the rules above. Places
    /// are compared as text: nothing is resolved or case-folded here.
    explicit CleanupPlan(std::vector<CleanupItem> items);

    [[nodiscard]] const std::vector<CleanupItem>& items() const { return items_; }
    [[nodiscard]] bool isEmpty() const { return items_.empty(); }

    [[nodiscard]] int64_t logicalSize() const;
    [[nodiscard]] int64_t allocatedSize() const;
    /// Files of all items; a folder item counts every file inside it.
    [[nodiscard]] int64_t fileCount() const;
    /// The sum of the items' recoverable ranges; 0 to 0 for an empty plan.
    [[nodiscard]] RecoverableEstimate recoverable() const;
    /// The largest risk of the items; `low` for an empty plan.
    [[nodiscard]] Risk highestRisk() const;
    /// One group per risk that has items: `high`, then `review`, then `low`.
    [[nodiscard]] std::vector<RiskGroup> byRisk() const;
    /// Every bundle identifier of any item's `closeFirst`, once each, in text order.
    [[nodiscard]] std::vector<std::string> appsToClose() const;

    friend bool operator==(const CleanupPlan&, const CleanupPlan&) = default;

private:
    std::vector<CleanupItem> items_;
};

} // namespace pelx
