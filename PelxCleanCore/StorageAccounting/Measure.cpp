#include "StorageAccounting/Measure.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "FileScanner/FileScanner.h"
#include "Platform/Files/BirthTime.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/PrivateExtents.h"
#include "Platform/Files/RegularFile.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx::Measure {
namespace {

Date fromSeconds(int64_t seconds) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(seconds)));
}

// Walks the folder with a scanner of its own and takes the totals at its root.
void measureFolder(const std::string& path, int64_t ownModified, Measurement& m, std::stop_token stop) {
    ScanOptions options;
    options.stayOnDevice = true;
    options.measureSharing = true;
    options.workers = 2;
    FileScanner scanner(path, options);
    const std::stop_callback stopWalk(stop, [&scanner] { scanner.cancel(); });
    ScanResult result;
    try {
        result = scanner.run();
    } catch (const ScanError&) {
        m.incomplete = true;
        return;
    }
    const ScanTree& tree = *result.tree;
    const ScanNode root = tree[ScanTree::root];
    m.logical = root.logicalSize;
    m.allocated = root.allocatedSize;
    m.files = root.fileCount;
    m.privateSize = result.sharingMeasured ? root.privateSize : -1;
    m.incomplete = !result.issues.empty() || result.cancelled;
    int64_t newest = ownModified;
    for (const ScanNode& node : tree.nodes()) {
        if (!node.flags.contains(NodeFlags::directory)) newest = std::max(newest, node.modified);
    }
    m.modified = fromSeconds(newest);
}

// Where the entry examined at `path` is. Its folder is resolved and its own name kept, so a link
// stays a link; a trailing "/" made the kernel follow the last name too, so then all of it is.
std::optional<std::string> realPathOf(const std::string& path, platform::PlaceResolver& places) {
    const std::string name = lastPathComponent(path);
    if (!path.starts_with('/') || name == "." || name == "..") return std::nullopt;
    const bool followed = name == "/" || path.ends_with('/');
    const auto place = places.resolve(followed ? path : parentPath(path));
    if (!place || !place->exists || !place->isFolder) return std::nullopt;
    return followed ? place->path : joinedPath(place->path, name);
}

std::optional<Measurement> measured(const std::string& path, platform::PlaceResolver* places,
                                    std::stop_token stop) {
    // One call for the metadata and the birth time: discovery measures thousands of items.
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return std::nullopt;
    Measurement m;
    m.fileID = st.stx_ino;
    m.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    if (places) m.realPath = realPathOf(path, *places);
    m.fileType = st.stx_mode & S_IFMT;
    m.born = birthTimeOf(st);
    m.modified = fromSeconds(st.stx_mtime.tv_sec);
    if (S_ISDIR(st.stx_mode)) {
        m.isDirectory = true;
        measureFolder(path, st.stx_mtime.tv_sec, m, std::move(stop));
        return m;
    }
    m.logical = static_cast<int64_t>(st.stx_size);
    m.allocated = static_cast<int64_t>(st.stx_blocks) * 512;
    m.files = 1;
    // Links, FIFOs, sockets and device nodes are measured from their metadata alone: opening a
    // FIFO can block and opening a device can act on it.
    if (S_ISREG(st.stx_mode)) m.privateSize = privateSize(path).value_or(-1);
    return m;
}

} // namespace

std::optional<Measurement> item(const std::string& path) { return stoppableItem(path, {}); }

std::optional<Measurement> itemWith(const std::string& path, platform::PlaceResolver* places) {
    return measured(path, places, {});
}

std::optional<Measurement> stoppableItem(const std::string& path, std::stop_token stop) {
    platform::PlaceResolver places;
    return measured(path, &places, std::move(stop));
}

Measurement regularFiles(const std::vector<std::string>& paths) {
    Measurement total;
    total.isDirectory = true;
    for (const std::string& path : paths) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        total.logical += st.st_size;
        total.allocated += static_cast<int64_t>(st.st_blocks) * 512;
        total.files += 1;
    }
    return total;
}

std::optional<int64_t> privateSize(const std::string& path) {
    struct stat before {};
    if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return std::nullopt;
    struct stat opened {};
    const OwnedDescriptor file = RegularFile::openAt(AT_FDCWD, path, &opened);
    // The entry may have been replaced since it was examined: measure only the same regular file.
    if (!file.valid() || opened.st_ino != before.st_ino || opened.st_dev != before.st_dev)
        return std::nullopt;
    return PrivateExtents::privateBytes(file.get());
}

} // namespace pelx::Measure
