/*
 * Looks up a mount's UUID by device number in a cache kept while the links folder's status stays
 * equal.
 */
#include "Platform/Volumes/DiskUuids.h"

#include <sys/stat.h>

#include "Platform/Volumes/DiskUuid.h"

namespace pelx {

std::optional<std::string> DiskUuids::of(const MountTable::Entry& entry) {
    if (!DiskUuid::names(entry)) return std::nullopt;
    struct stat folder {};
    if (::stat(links_.c_str(), &folder) != 0) {
        seen_.reset();
        known_.clear();
        return std::nullopt;
    }
    // Taken before the links are read, so a change during the reading can still show at the next
    // call.
    const FolderState now{folder.st_ino,          folder.st_size,        folder.st_mtim.tv_sec,
                          folder.st_mtim.tv_nsec, folder.st_ctim.tv_sec, folder.st_ctim.tv_nsec};
    if (now != seen_) {
        known_.clear();
        seen_ = now;
    }
    const auto [found, added] = known_.try_emplace({entry.major, entry.minor});
    // Finding nothing is remembered too, until the folder changes.
    if (added) found->second = DiskUuid::of(entry, links_);
    return found->second;
}

} // namespace pelx
