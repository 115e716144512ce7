#include "CleanupPlanner/DownloadsAnalyzer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <system_error>

#include "Base/Utf8.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"
#include "StorageAccounting/Measure.h"

namespace pelx::DownloadsAnalyzer {

namespace {

// Extensions of compressed archives: an entry with one of them is never another archive's
// extracted content. tar is deliberately not among them.
constexpr std::array<std::string_view, 7> compressedExtensions{"zip", "gz", "tgz", "xz", "bz2", "7z", "rar"};

using Groups = std::map<std::string, std::vector<std::string>>;

std::string lowerExtension(std::string_view name) { return lowercased(pathExtension(name)); }

std::optional<std::string> extractedSibling(const std::string& archive, const Groups& groups,
                                            const std::vector<std::string>& names) {
    std::string base = deletingPathExtension(archive);
    if (base.ends_with(".tar")) base = deletingPathExtension(base);
    if (const auto group = groups.find(base); group != groups.end()) {
        for (const std::string& name : group->second)
            if (name != archive &&
                std::ranges::find(compressedExtensions, lowerExtension(name)) == compressedExtensions.end())
                return name;
    }
    // A folder whose own name has a dot ("Tool-2.1" beside "Tool-2.1.zip") sits in another group.
    if (base != archive && std::ranges::binary_search(names, base)) return base;
    return std::nullopt;
}

DownloadEntry::Kind kindOf(const std::string& extension, FileCategory category) {
    if (partialExtensions().contains(extension)) return DownloadEntry::Kind::partial;
    switch (category) {
    case FileCategory::archive:
        return DownloadEntry::Kind::archive;
    case FileCategory::installer:
        return DownloadEntry::Kind::installer;
    case FileCategory::diskImage:
        return DownloadEntry::Kind::diskImage;
    default:
        return DownloadEntry::Kind::other;
    }
}

// The platform keeps no date added; the status-change time is set when an entry is renamed or
// copied into the folder, and later changes only make it younger.
std::optional<Date> arrivalDate(const std::string& path) {
    struct stat info {};
    if (::fstatat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(info.st_ctim.tv_sec) +
                                                           std::chrono::nanoseconds(info.st_ctim.tv_nsec)));
}

/// The places an entry of the downloads folder must not be nor hold: the user folders and the
/// mount points, taken as the caller told them.
class KeptPlaces {
public:
    KeptPlaces(const std::string& folder, const Surroundings& around) {
        for (const std::string& name : {standardizedPath(folder), around.place.value_or(std::string())})
            if (!name.empty() && std::ranges::find(folders_, name) == folders_.end())
                folders_.push_back(name);
        for (const std::string& user : around.userFolders) kept_.push_back(standardizedPath(user));
        // Only a mount inside the folder can be or lie in one of its entries.
        for (const std::string& mount : around.mountPoints)
            if (std::ranges::any_of(folders_,
                                    [&](const std::string& name) { return isStrictlyUnder(mount, name); }))
                kept_.push_back(mount);
    }

    /// True when the entry `name` of the folder is or holds one of the kept places.
    [[nodiscard]] bool holdsOne(const std::string& name) const {
        return std::ranges::any_of(folders_, [&](const std::string& folder) {
            const std::string entry = joinedPath(folder, name);
            return std::ranges::any_of(kept_,
                                       [&](const std::string& kept) { return isAtOrUnder(kept, entry); });
        });
    }

private:
    std::vector<std::string> folders_; ///< the folder as written and at its place
    std::vector<std::string> kept_;
};

} // namespace

const std::unordered_set<std::string>& partialExtensions() {
    static const std::unordered_set<std::string> extensions{"crdownload", "part",       "download",
                                                            "partial",    "opdownload", "tmp"};
    return extensions;
}

std::vector<DownloadEntry> analyze(const std::string& folder, const Surroundings& around) {
    int error = 0;
    std::optional<std::vector<std::string>> listed = FolderListing::names(folder, &error);
    if (!listed) throw std::system_error(error, std::generic_category(), folder);
    const KeptPlaces kept(folder, around);

    // Names in listing order, which is name-byte order, so lookups can bisect.
    std::vector<std::string> names;
    for (std::string& name : *listed)
        if (!name.starts_with('.')) names.push_back(std::move(name));
    Groups groups;
    for (const std::string& name : names) groups[deletingPathExtension(name)].push_back(name);

    std::vector<DownloadEntry> entries;
    for (const std::string& name : names) {
        if (kept.holdsOne(name)) continue;
        std::string path = folder + "/" + name;
        std::optional<Measurement> measurement = Measure::item(path);
        if (!measurement) continue;
        const std::string extension = lowerExtension(name);
        const FileCategory category = fileCategoryOf(extension);
        const DownloadEntry::Kind kind = kindOf(extension, category);
        std::optional<std::string> sibling;
        if (kind == DownloadEntry::Kind::archive) sibling = extractedSibling(name, groups, names);
        std::optional<Date> added = arrivalDate(path);
        entries.push_back({std::move(path), kind, category, *measurement, added, std::move(sibling)});
    }
    std::ranges::stable_sort(entries, std::greater<>(),
                             [](const DownloadEntry& e) { return e.measurement.allocated; });
    return entries;
}

} // namespace pelx::DownloadsAnalyzer
