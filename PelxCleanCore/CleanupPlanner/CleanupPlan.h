#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CleanupPlanner/CleanupItem.h"
#include "CleanupPlanner/Risk.h"
#include "StorageAccounting/RecoverableEstimate.h"

namespace pelx {

/// The exact list of items one removal run acts on, in normalised form:
/// 1. no two items share a path;
/// 2. no item lies inside (path + "/") another item whose measurement is a directory;
/// 3. largest allocated size first; equal sizes shorter path first (user-perceived characters),
///    then the order in which they were given.
/// Every total is computed from `items()` on each call. An immutable value: build a new plan to
/// change the selection. Callable from any thread.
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
    /// Normalises `items`, given in any order and possibly overlapping. Of several items with one
    /// path the first given stays; an item inside a kept folder item is dropped. Paths are
    /// compared as text only: nothing is resolved or case-folded.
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
