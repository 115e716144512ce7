/*
 * Decides which reports can be made from the model's present data, and makes them. A caller lists
 * the kinds with all(), then takes one of two ways for an id: treeReport() gives a maker to run
 * elsewhere on the scan tree, while build() makes the report at once and uses the same maker for
 * those kinds. Before building "cleanup", recordsToRead() tells whether a run must first be loaded
 * into the model. The functions share no state of their own; what ties them together is the id
 * strings, which must be spelled alike in each.
 */
#include "Features/Reports/ReportKinds.h"

#include <chrono>

#include "Applications/AppInventory.h"
#include "Base/Utf8.h"
#include "Model/AppModel.h"
#include "Reporting/ReportBuilder.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/TreeQuery.h"
#include "StorageAccounting/Volumes.h"

namespace pelx::ReportKinds {
namespace {

bool isDone(const TaskPhase& phase) { return phase.kind() == TaskPhase::Kind::done; }

/// The application the uninstall report is about, when it is listed and its files are loaded.
const InstalledApp* uninstallApp(const AppModel& model) {
    // The selection is tested before it is dereferenced. The pointer returned leads into the
    // model's own list, so use it before that list can change.
    if (!model.selectedApp() || !model.associated().contains(*model.selectedApp())) return nullptr;
    for (const InstalledApp& app : model.apps())
        if (app.path == *model.selectedApp()) return &app;
    return nullptr;
}

/// What the cache report covers: the places the listed caches were read from, the home written
/// as "~".
std::string cacheScope(const std::vector<std::string>& places) {
    std::string scope;
    // The separator is put before each place but the first, giving for example "~/Library/Caches,
    // /Library/Caches". No places give an empty text.
    for (const std::string& place : places) scope += (scope.empty() ? "" : ", ") + abbreviatingHome(place);
    return scope;
}

// The first list is taken by value and extended, so the model's own lists stay as they are.
std::vector<CleanupItem> joined(std::vector<CleanupItem> first, const std::vector<CleanupItem>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

std::vector<ReportKind> all(const AppModel& model) {
    const bool scanned = model.scan().has_value();
    // The files must be loaded too: a selection alone leaves the uninstall kind unavailable.
    const bool appChosen = model.selectedApp() && model.associated().contains(*model.selectedApp());
    return {
        {"overview", L("Storage overview"), "chart.pie", scanned, L("Needs a scan")},
        {"largest", L("Largest files"), "doc.viewfinder", scanned, L("Needs a scan")},
        {"duplicates", L("Duplicate analysis"), "doc.on.doc", model.duplicates().has_value(),
         L("Needs a duplicate search")},
        {"similar", L("Similar images"), "photo.on.rectangle.angled", model.similar().has_value(),
         L("Needs a similar-image search")},
        {"caches", L("Cache analysis"), "internaldrive", isDone(model.cachesPhase()),
         L("Open Caches & Logs first")},
        {"developer", L("Developer data"), "hammer", isDone(model.developerPhase()),
         L("Open Developer first")},
        {"uninstall", L("Application uninstall"), "square.grid.2x2", appChosen,
         L("Choose an application first")},
        {"cleanup", L("Cleanup results"), "trash", !model.runs().empty(), L("Needs a completed cleanup")},
        {"trends", L("Storage trends"), "chart.xyaxis.line", !model.samples().empty(),
         L("Needs recorded samples")},
    };
}

namespace {

/// The newest run's whole report when the model holds it.
const DeletionReport* newestRun(const AppModel& model) {
    // The runs are taken to be ordered newest first, so front() is the newest. Its full report is
    // looked up by id among the operations, which may not hold it; null covers both that case and
    // an empty history.
    if (model.runs().empty()) return nullptr;
    const auto held = std::ranges::find(model.operations(), model.runs().front().id, &DeletionReport::id);
    return held == model.operations().end() ? nullptr : &*held;
}

std::vector<std::string> limitationsOf(const AppModel& model) {
    // Reports such as "caches" can be built without a scan. They then pass no issues and count
    // sharing as measured, so nothing is held against a scan that never took place.
    const OptionalScan& scan = model.scan();
    return ReportBuilder::limitations(scan ? scan->issues : std::vector<ScanIssue>{}, model.fullDiskAccess(),
                                      scan ? scan->sharingMeasured : true);
}

} // namespace

std::optional<std::string> recordsToRead(const AppModel& model, std::string_view id) {
    // Answers with an id in one case only: the kind is "cleanup", there is a run, and its records
    // are not held.
    if (id != "cleanup" || model.runs().empty() || newestRun(model)) return std::nullopt;
    return model.runs().front().id;
}

std::function<Report(const ScanTree&)> treeReport(const AppModel& model, std::string_view id, Date now) {
    // An empty function means "not a tree report" and is tested as such by the callers, so a new
    // kind that reads the tree needs a branch here.
    const OptionalScan& scan = model.scan();
    if (!scan) return {};
    if (id == "overview") {
        // The duration is in fractional seconds and is cast to the clock's own unit before it is
        // added: a start at 10:00:00 and 90.5 seconds give 10:01:30.5.
        const Date end = scan->started + std::chrono::duration_cast<Date::duration>(
                                             std::chrono::duration<double>(scan->duration));
        // Everything from the model, the localised title included, is captured by value now. The
        // maker may run on another thread, where reading the model or holding a reference into it
        // would race with the main thread.
        return [result = *scan, limitations = limitationsOf(model), title = L("Storage overview"), end,
                places = model.leftOutPlaces()](const ScanTree& tree) {
            return Report(title, tree.rootPath(), limitations,
                          ReportBuilder::overview(result, Volumes::containing(tree.rootPath()), 25, places),
                          end, AppModel::appVersion());
        };
    }
    if (id == "largest")
        return [limitations = limitationsOf(model), title = L("Largest files"), now,
                places = model.leftOutPlaces()](const ScanTree& tree) {
            FileFilter filter;
            filter.places = places;
            const auto hits = TreeQuery::largestFiles(tree, filter, 200);
            return Report(title, tree.rootPath(), limitations, {ReportBuilder::largestFiles(tree, hits)}, now,
                          AppModel::appVersion());
        };
    return {};
}

std::optional<Report> build(const AppModel& model, std::string_view id, Date now) {
    // Runs the maker at once on the calling thread, so here the caller waits while the tree is
    // read.
    if (const auto make = treeReport(model, id, now)) return make(*model.scan()->tree);
    const std::string version = AppModel::appVersion();
    const OptionalScan& scan = model.scan();
    const std::vector<std::string> limitations = limitationsOf(model);
    // Reads scan->tree, so each use below tests `scan` first.
    const auto scanned = [&](std::string title, std::vector<ReportSection> sections, Date generated) {
        return Report(std::move(title), scan->tree->rootPath(), limitations, std::move(sections), generated,
                      version);
    };
    // A condition that fails because data is missing falls through the other ids to the empty
    // result at the end.
    if (id == "duplicates" && scan && model.duplicates())
        return scanned(L("Duplicate analysis"), ReportBuilder::duplicates(*model.duplicates(), 200), now);
    if (id == "similar" && scan && model.similar())
        return scanned(L("Similar images"), ReportBuilder::similar(*model.similar()), now);
    if (id == "caches" && isDone(model.cachesPhase()))
        return Report(L("Cache analysis"), cacheScope(model.cachePlaces()), limitations,
                      ReportBuilder::candidates(L("Caches & Logs"), model.caches()), now, version);
    // Build artifacts are kept apart from the other developer data in the model and are joined to
    // it only for the report.
    if (id == "developer" && isDone(model.developerPhase()))
        return Report(
            L("Developer data"), "~", limitations,
            ReportBuilder::candidates(L("Developer data"), joined(model.developer(), model.buildArtifacts())),
            now, version);
    if (id == "uninstall") {
        const InstalledApp* app = uninstallApp(model);
        if (!app) return std::nullopt;
        // at() cannot throw here: uninstallApp() returned an application only after finding its
        // path among the associated files.
        const std::vector<AssociatedFile>& files = model.associated().at(app->path);
        return Report(
            L("Application uninstall") + " — " + app->name, app->path,
            {L("Associations are inferred from identifiers and names; see the certainty of each item.")},
            ReportBuilder::candidates(app->name, AppInventory::uninstallItems(*app, files)), now, version);
    }
    // Needs the records themselves, not just an entry in the history. While they are not held the
    // result is empty, and recordsToRead() names the run to load.
    if (const DeletionReport* newest = newestRun(model); id == "cleanup" && newest) {
        return Report(L("Cleanup results"), L("%d items", int64_t(newest->records.size())), {},
                      ReportBuilder::cleanupResults(*newest), newest->finished, version);
    }
    if (id == "trends" && !model.samples().empty()) {
        // Samples alone are not enough: the report is also about the startup volume, and without
        // one there is none.
        const std::optional<VolumeInfo> volume = model.startupVolume();
        if (!volume) return std::nullopt;
        return Report(L("Storage trends"), volume->name, {}, ReportBuilder::trends(model.samples(), *volume),
                      now, version);
    }
    return std::nullopt;
}

// substr stops at the end of a shorter text. The cut counts bytes and can split a character: a
// two-byte "é" starting at offset 59,999 loses its second byte, and the repair turns the remaining
// one into U+FFFD.
std::string previewText(std::string_view markdown) { return repairedUtf8(markdown.substr(0, previewBytes)); }

} // namespace pelx::ReportKinds
