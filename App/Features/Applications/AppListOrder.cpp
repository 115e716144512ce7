/*
 * Filters and sorts a copy of the applications for display, and looks up the selected one by path.
 * `shown` filters first and then sorts the survivors, while `selected` searches whatever list it
 * is given, without applying a filter.
 */
#include "Features/Applications/AppListOrder.h"

#include <algorithm>

#include "Applications/NameOrder.h"

namespace pelx::AppListOrder {

namespace {

// Unmeasured applications become 0, so in the descending order they come after those with a
// positive size.
int64_t sizeOnDisk(const InstalledApp& app) { return app.sizeOnDisk().value_or(0); }

bool matches(const InstalledApp& app, const QString& search) {
    return QString::fromStdString(app.name).contains(search, Qt::CaseInsensitive) ||
           QString::fromStdString(app.bundleID).contains(search, Qt::CaseInsensitive);
}

} // namespace

std::vector<InstalledApp> shown(const std::vector<InstalledApp>& apps, const QString& search, bool bySize) {
    std::vector<InstalledApp> result;
    for (const InstalledApp& app : apps)
        if (search.isEmpty() || matches(app, search)) result.push_back(app);
    // Both sorts are stable, so two applications of equal size, or several still unmeasured, keep
    // their incoming order instead of swapping places.
    if (bySize)
        std::ranges::stable_sort(result, [](const InstalledApp& a, const InstalledApp& b) {
            return sizeOnDisk(a) > sizeOnDisk(b);
        });
    else
        std::ranges::stable_sort(result, [](const InstalledApp& a, const InstalledApp& b) {
            return NameOrder::localizedCaseInsensitiveLess(a.name, b.name);
        });
    return result;
}

std::optional<InstalledApp> selected(const std::vector<InstalledApp>& apps,
                                     const std::optional<std::string>& selected) {
    if (!selected) return std::nullopt;
    const auto entry = std::ranges::find(apps, *selected, &InstalledApp::path);
    if (entry == apps.end()) return std::nullopt;
    // Returns a copy, which stays valid when `apps` changes.
    return *entry;
}

} // namespace pelx::AppListOrder
