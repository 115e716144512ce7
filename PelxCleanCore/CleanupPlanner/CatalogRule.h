#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CleanupPlanner/CatalogRoot.h"
#include "CleanupPlanner/CleanupCategory.h"
#include "CleanupPlanner/Risk.h"

namespace pelx {

namespace CleanupCatalog {

/// The two sections of the cleanup catalog.
enum class Section { caches, developer };

} // namespace CleanupCatalog

/// One kind of location of the cleanup catalog, with the places it has on one home. Texts are
/// stored already localised; the record never looks anything up. Built by the rule tables with
/// every field given; nothing validates it.
/// A plain value, readable on any thread.
struct CatalogRule {
    std::string id; ///< unique within its table; "tmp-user", "user-caches", "user-logs" carry behaviour
    CleanupCategory category = CleanupCategory::other;
    std::string owner; ///< empty: each item takes its own owner from its root's application or its name
    /// Where the rule looks on this home, in order; none where the thing does not exist on Linux.
    std::vector<CatalogRoot> roots;
    Risk risk = Risk::review;
    std::string reason;                      ///< why the location is proposed
    std::string consequence;                 ///< what removing it costs
    std::optional<std::string> regeneration; ///< how the data comes back
    std::vector<std::string> closeFirst;     ///< bundle identifiers that must not be running
    int64_t minimumAgeDays = 0;              ///< 0: no age filter; else the minimum age of a candidate

    friend bool operator==(const CatalogRule&, const CatalogRule&) = default;
};

} // namespace pelx
