/*
 * Turns the collected measurements into recommendations, the largest measured size first.
 * `evaluate` passes the findings and one shared output list through the rules in a fixed order,
 * then sorts the list. A rule only appends and does not look at what earlier rules added; it adds
 * nothing when its analysis is absent or its figure misses the threshold. Most rules about lists
 * filter the items, compare their allocated total with a limit and hand the same list to
 * `aboutItems`, so the size in the text is also the sort key.
 */
#include "Intelligence/RecommendationEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Intelligence/Trend.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::RecommendationEngine {

namespace {

using Destination = Recommendation::Destination;

// Limits the paths of the duplicates rule and of lists sent through `firstPaths`. The count and
// size in the evidence still cover every item.
constexpr size_t shownPaths = 10;
constexpr size_t duplicateGroupsShown = 5;
constexpr auto archiveAge = std::chrono::seconds(15'552'000);  // 180 days
constexpr auto installerAge = std::chrono::seconds(7'776'000); // 90 days

/// The `path` of the first ten of `items`.
template <typename Items>
std::vector<std::string> firstPaths(const Items& items) {
    // Takes items in the order given, without looking for the largest; a shorter list yields all
    // its paths.
    std::vector<std::string> paths;
    for (size_t i = 0; i < items.size() && i < shownPaths; ++i) paths.push_back(items[i].path);
    return paths;
}

/// The members of `items` that pass `keep`, in order.
template <typename Item, typename Keep>
std::vector<Item> filtered(const std::vector<Item>& items, Keep keep) {
    // Copies the items, so the findings stay untouched and the result can be totalled and listed
    // separately.
    std::vector<Item> kept;
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept), keep);
    return kept;
}

/// A recommendation about a list of items, whose evidence is "<count> ... use <size>."
template <typename Item>
Recommendation aboutItems(std::string id, std::string title, std::string_view evidenceKey,
                          const std::vector<Item>& items, std::vector<std::string> paths, Risk risk,
                          std::string consequence, std::string suggestedAction, Destination destination) {
    // The total serves as both evidence and sort key. The evidence text receives the count first
    // and the formatted size second, so each key passed in must hold its placeholders in that
    // order.
    const int64_t size = totalOf(items, &Measurement::allocated);
    return {std::move(id),
            std::move(title),
            L(evidenceKey, items.size(), ByteFormat::string(size)),
            std::move(paths),
            size,
            risk,
            std::move(consequence),
            std::move(suggestedAction),
            destination};
}

/// Bytes per day as whole bytes, truncated toward zero and kept inside the 64-bit range.
int64_t wholeBytes(double rate) {
    // Just under the largest 64-bit integer, about 9.223e18. Converting a double beyond the
    // integer range is undefined, so the clamp must come before the cast. A rate of 1234.9 becomes
    // 1234.
    constexpr double limit = 9.2e18;
    return static_cast<int64_t>(std::clamp(std::trunc(rate), -limit, limit));
}

void lowSpace(const Findings& findings, std::vector<Recommendation>& out) {
    for (const VolumeInfo& volume : findings.volumes) {
        // A volume without a known capacity has no meaningful free fraction, and on a read-only
        // one nothing can be deleted to gain space.
        if (volume.total <= 0 || volume.isReadOnly) continue;
        const double freeFraction = volume.freeFraction();
        if (freeFraction >= lowSpaceFraction) continue;
        // The measured size is the space still free, not an amount to be gained. The percentage is
        // rounded to a whole number: a fraction of 0.084 reads as 8%.
        out.push_back(
            {"low-space-" + volume.id(),
             L("%@ is running low on free space", volume.name),
             L("%@ free of %@ (%d%%).", ByteFormat::string(volume.available),
               ByteFormat::string(volume.total), std::llround(freeFraction * 100)),
             {volume.path},
             volume.available,
             Risk::low,
             L("macOS needs free space for updates, swap and snapshots; very low space can cause failed "
               "saves."),
             L("Review the largest files and folders."),
             Destination::largeFiles});
    }
}

void growth(const Findings& findings, std::vector<Recommendation>& out) {
    for (const auto& [volumeID, samples] : findings.history) {
        const std::optional<double> rate = Trend::bytesPerDay(samples);
        // Besides slow growth this drops zero and negative rates, so the division below has a
        // positive divisor.
        if (!rate || *rate <= 500'000'000) continue;
        const auto volume =
            std::find_if(findings.volumes.begin(), findings.volumes.end(),
                         [&](const VolumeInfo& candidate) { return candidate.id() == volumeID; });
        // History can hold samples of a volume that is not among the current ones; without its
        // free space there is nothing to project.
        if (volume == findings.volumes.end() || volume->available <= 0) continue;
        const double daysLeft = static_cast<double>(volume->available) / *rate;
        // With 30 GB free and 1 GB of growth per day, 30 days remain and the rule reports; with
        // 120 GB free it stays silent.
        if (daysLeft >= 60) continue;
        const int64_t perDay = wholeBytes(*rate);
        // The start date is that of the first sample, which relies on the samples being stored
        // oldest first. The days are cut to whole ones, so 59.9 reads as 59.
        out.push_back(
            {"growth-" + volumeID,
             L("%@ is filling up", volume->name),
             L("Used space grew by about %@ per day since %@ (%d samples). At this rate the free space "
               "lasts about %d days.",
               ByteFormat::string(perDay), ByteFormat::date(samples.front().date), samples.size(),
               static_cast<int64_t>(daysLeft)),
             {volume->path},
             perDay,
             Risk::low,
             L("A projection from past samples, not a forecast: growth may stop or accelerate."),
             L("Open Storage History to see when the growth started."),
             Destination::history});
    }
}

void duplicates(const Findings& findings, std::vector<Recommendation>& out) {
    if (!findings.duplicates) return;
    const DuplicateResult& result = *findings.duplicates;
    const int64_t redundant = result.redundantLogical();
    // This rule measures content length, while the rules built on `aboutItems` use allocated size.
    // The figure can therefore exceed what removal frees, which the extra sentence about clones
    // tells the user.
    if (redundant < 200'000'000) return;
    std::string evidence = L("%d groups of identical files; the extra copies hold %@ of content.",
                             result.groups.size(), ByteFormat::string(redundant));
    const auto sharing = std::count_if(result.groups.begin(), result.groups.end(),
                                       [](const DuplicateGroup& group) { return group.sharesStorage(); });
    // The sentence is left out when no group shares storage, rather than reporting 0 groups.
    if (sharing > 0)
        evidence +=
            " " +
            L("%d groups share storage on disk (APFS clones): removing those frees less than their size.",
              sharing);
    // Both limits apply: at most five groups are visited and at most ten paths kept. Groups of
    // four files fill the list with 4, 4 and 2 paths, so the third is shown in part.
    std::vector<std::string> paths;
    for (size_t g = 0; g < result.groups.size() && g < duplicateGroupsShown; ++g)
        for (const DuplicateFile& file : result.groups[g].files)
            if (paths.size() < shownPaths) paths.push_back(file.path);
    out.push_back({"duplicates", L("Identical files take up space"), std::move(evidence), std::move(paths),
                   redundant, Risk::review, L("One copy of each file stays. You choose which."),
                   L("Review the duplicate groups."), Destination::duplicates});
}

void developer(const Findings& findings, std::vector<Recommendation>& out) {
    if (!findings.developer) return;
    // The slash at the end of the pattern means that only paths below the folder match, not the
    // folder itself.
    const std::vector<CleanupItem> derived = filtered(*findings.developer, [](const CleanupItem& item) {
        return item.path.find("/Developer/Xcode/DerivedData/") != std::string::npos;
    });
    // The limit applies to the sum of all project folders, so many small ones can trigger it
    // together.
    if (totalOf(derived, &Measurement::allocated) >= 5 * gb)
        out.push_back(aboutItems("deriveddata", L("Xcode DerivedData is large"),
                                 textKey("%d project folders in DerivedData use %@."), derived,
                                 firstPaths(derived), Risk::low,
                                 L("The next build of each removed project is a full build."),
                                 L("Review developer data."), Destination::developer));

    // An archive without a date counts as made now, so it is never old.
    const Date cutOff = findings.now - archiveAge;
    // The comparison is strict: an archive exactly 180 days old is not yet included. Only old
    // archives enter the total, so recent ones cannot push it over the limit.
    const std::vector<CleanupItem> oldArchives = filtered(*findings.developer, [&](const CleanupItem& item) {
        return item.path.find("/Developer/Xcode/Archives/") != std::string::npos &&
               item.measurement.modified.value_or(findings.now) < cutOff;
    });
    if (totalOf(oldArchives, &Measurement::allocated) >= gb)
        out.push_back(aboutItems(
            "old-archives", L("Old Xcode archives"),
            textKey("%d archive folders older than 180 days use %@."), oldArchives, firstPaths(oldArchives),
            Risk::review, L("Crash reports of those builds can no longer be symbolicated from this Mac."),
            L("Review developer data."), Destination::developer));
}

void caches(const Findings& findings, std::vector<Recommendation>& out) {
    if (!findings.caches) return;
    // Items of higher risk are neither counted nor listed, which lets the recommendation state a
    // low risk for everything it names.
    const std::vector<CleanupItem> low =
        filtered(*findings.caches, [](const CleanupItem& item) { return item.risk == Risk::low; });
    if (totalOf(low, &Measurement::allocated) >= 2 * gb)
        out.push_back(
            aboutItems("caches", L("Application caches are large"),
                       textKey("%d cache and log locations use %@."), low, firstPaths(low), Risk::low,
                       L("Applications rebuild their caches as needed, so part of this space is used again "
                         "over time."),
                       L("Review caches."), Destination::caches));
}

void downloads(const Findings& findings, std::vector<Recommendation>& out) {
    if (!findings.downloads) return;
    using Kind = DownloadEntry::Kind;
    // Undated entries count as added now, so they are never old.
    const Date cutOff = findings.now - installerAge;
    const std::vector<DownloadEntry> installers =
        filtered(*findings.downloads, [&](const DownloadEntry& entry) {
            // The date added wins over the modification date: an installer built a year ago but
            // added yesterday counts as one day old. The modification date is used only when no
            // added date exists.
            const Date date = entry.added ? *entry.added : entry.measurement.modified.value_or(findings.now);
            return (entry.kind == Kind::installer || entry.kind == Kind::diskImage) && date < cutOff;
        });
    // Tests the old installers and disk images together; newer ones were filtered out and do not
    // count.
    if (totalOf(installers, &Measurement::allocated) >= 500'000'000)
        out.push_back(
            aboutItems("old-installers", L("Downloads contains old installers"),
                       textKey("%d installers and disk images added more than 90 days ago use %@."),
                       installers, firstPaths(installers), Risk::review,
                       L("Installers can usually be downloaded again, but not always the same version."),
                       L("Review Downloads."), Destination::downloads));

    // Age plays no part here, so a download still running is included; hence the warning in the
    // consequence.
    const std::vector<DownloadEntry> partial =
        filtered(*findings.downloads, [](const DownloadEntry& entry) { return entry.kind == Kind::partial; });
    // Lists every incomplete download, without the limit of ten that `firstPaths` sets.
    std::vector<std::string> partialPaths;
    for (const DownloadEntry& entry : partial) partialPaths.push_back(entry.path);
    if (totalOf(partial, &Measurement::allocated) >= 100'000'000)
        out.push_back(aboutItems("partial-downloads", L("Incomplete downloads"),
                                 textKey("%d incomplete downloads use %@."), partial, std::move(partialPaths),
                                 Risk::review, L("A download in progress would be interrupted."),
                                 L("Review Downloads."), Destination::downloads));
}

void trash(const Findings& findings, std::vector<Recommendation>& out) {
    if (!findings.trash) return;
    // Items of all locations are pooled before the test, so several Trash folders that are each
    // below the limit can reach it together.
    std::vector<TrashItem> items;
    std::vector<std::string> paths;
    for (const TrashLocation& location : *findings.trash) {
        items.insert(items.end(), location.items.begin(), location.items.end());
        // The paths shown are those of the Trash folders, not of the items in them. A location is
        // listed even when it holds no items.
        paths.push_back(location.path);
    }
    if (totalOf(items, &Measurement::allocated) >= gb)
        out.push_back(aboutItems("trash", L("The Trash holds a lot of data"),
                                 textKey("%d items in the Trash use %@."), items, std::move(paths),
                                 Risk::review, L("Emptying the Trash is permanent."), L("Review the Trash."),
                                 Destination::trash));
}

} // namespace

// Reads the findings without changing them, and returns an empty list when no rule applies.
std::vector<Recommendation> evaluate(const Findings& findings) {
    std::vector<Recommendation> recommendations;
    // The order of these calls is visible in the result: it decides between recommendations of
    // equal size.
    lowSpace(findings, recommendations);
    growth(findings, recommendations);
    duplicates(findings, recommendations);
    developer(findings, recommendations);
    caches(findings, recommendations);
    downloads(findings, recommendations);
    trash(findings, recommendations);
    // A stable sort keeps rule order on ties. Growth takes part with its bytes per day, so 2 GB a
    // day ranks level with 2 GB of caches and, having run earlier, comes before them.
    std::stable_sort(
        recommendations.begin(), recommendations.end(),
        [](const Recommendation& a, const Recommendation& b) { return a.measuredSize > b.measuredSize; });
    return recommendations;
}

} // namespace pelx::RecommendationEngine
