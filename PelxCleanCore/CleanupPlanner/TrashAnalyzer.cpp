/*
 * Collects the user's trash folders and measures what lies in them. The home trash comes first,
 * followed by the trashes of the other answering volumes; each candidate then becomes a location
 * or is dropped, and the result keeps the candidates' order. Nothing is cached, so each call
 * examines the folders again.
 */
#include "CleanupPlanner/TrashAnalyzer.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Files/FolderListing.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Trash/TrashFolder.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"
#include "StorageAccounting/Volumes.h"

namespace pelx::TrashAnalyzer {

namespace {

struct Candidate {
    std::string trash;
    std::string volumeName;
};

std::optional<TrashLocation> locationOf(const Candidate& candidate) {
    // A trash folder that is a link, or not the user's, is not a trash the app may read or empty.
    if (!TrashFolder::isUsableDirectory(candidate.trash, ::getuid())) return std::nullopt;
    TrashLocation location;
    location.path = TrashFolder{candidate.trash, {}}.filesPath();
    location.volumeName = candidate.volumeName;
    struct stat status {};
    // A trash without a files/ folder gives no location. Once the folder is known to exist, later
    // failures return the location with accessible still false, so the trash stays visible.
    if (::lstat(location.path.c_str(), &status) != 0) return std::nullopt;
    // Opened only to test access; the listing below goes by path again.
    const OwnedDescriptor folder(
        ::open(location.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return location;
    const std::optional<std::vector<std::string>> names = FolderListing::names(location.path);
    if (!names) return location;
    location.accessible = true;
    for (const std::string& name : *names) {
        if (name == ".DS_Store") continue;
        TrashItem item{location.path + "/" + name, {}};
        const std::optional<Measurement> measurement = Measure::item(item.path);
        // An entry may vanish between listing and measuring, so a failure skips that entry and
        // keeps the rest.
        if (!measurement) continue;
        item.measurement = *measurement;
        location.items.push_back(std::move(item));
    }
    // Largest first; the stable sort leaves entries of equal size in the order they were listed.
    std::stable_sort(location.items.begin(), location.items.end(),
                     [](const TrashItem& a, const TrashItem& b) {
                         return a.measurement.allocated > b.measurement.allocated;
                     });
    return location;
}

} // namespace

std::vector<TrashLocation> locations(const std::string& home, const std::vector<VolumeInfo>& volumes,
                                     const VolumeSources& sources) {
    const auto startup =
        std::find_if(volumes.begin(), volumes.end(), [](const VolumeInfo& v) { return v.isStartup; });
    // The home trash is a candidate even when no volume is marked as startup; only its display
    // name then falls back.
    std::vector<Candidate> candidates{
        {TrashFolder::homeTrashPath(home), startup != volumes.end() ? startup->name : L("Startup volume")}};
    // A volume that does not answer (a dead network or FUSE mount) is left out, not waited for.
    const std::vector<bool> answering = Volumes::answering(volumes, sources);
    for (size_t k = 0; k < volumes.size(); ++k) {
        // Both tests come before the volume's path is searched for trash folders, because touching
        // a dead mount could block. The answers share the index of volumes.
        if (volumes[k].isStartup || !answering[k]) continue;
        for (const TrashFolder& folder : TrashFolder::existingVolumeFolders(volumes[k].path, ::getuid()))
            candidates.push_back({folder.path, volumes[k].name});
    }
    std::vector<TrashLocation> result;
    for (const Candidate& candidate : candidates)
        if (std::optional<TrashLocation> location = locationOf(candidate))
            result.push_back(std::move(*location));
    return result;
}

} // namespace pelx::TrashAnalyzer
