/*
 * Lists large data that the user has to reduce with the owning tool, giving guidance instead of a
 * cleanup item. Each table row is turned into a full path and measured, and becomes a hint only if
 * it takes up disk space.
 */
#include "CleanupPlanner/CleanupCatalog.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"

namespace pelx::CleanupCatalog {

std::vector<ManualHint>
manualHints(const std::string& home,
            const std::function<std::optional<Measurement>(const std::string&)>& measure) {
    struct Row {
        std::string owner;
        std::string path;
        std::string guidance;
    };
    const Row table[] = {
        {L("Simulator devices"), "Library/Developer/CoreSimulator/Devices",
         L("Simulators hold installed apps and their data. Remove the ones you no longer need in Xcode > "
           "Window > "
           "Devices and Simulators, or run: xcrun simctl delete unavailable")},
        // Docker Desktop for Linux keeps its disk image here.
        {"Docker", ".docker/desktop/vms",
         L("The Docker disk image holds your images, containers and volumes. Reduce it from Docker Desktop, "
           "or "
           "run: docker system prune")},
        {L("Xcode simulator runtimes"), "/Library/Developer/CoreSimulator/Volumes",
         L("Simulator runtimes are managed in Xcode > Settings > Components. Pelx Clean does not remove "
           "toolchains or runtimes.")},
    };
    std::vector<ManualHint> hints;
    for (const Row& row : table) {
        // A leading slash marks a system-wide path; the others go under the home, so
        // ".docker/desktop/vms" becomes "/home/u/.docker/desktop/vms".
        std::string path = row.path.starts_with('/') ? row.path : home + "/" + row.path;
        // An empty measure function selects the built-in measurement.
        const std::optional<Measurement> measurement = measure ? measure(path) : Measure::item(path);
        // An incomplete measurement still gives a hint, unlike in discover, which drops such
        // items.
        if (!measurement || measurement->allocated <= 0) continue;
        hints.push_back({row.owner, std::move(path), *measurement, row.guidance});
    }
    return hints;
}

} // namespace pelx::CleanupCatalog
