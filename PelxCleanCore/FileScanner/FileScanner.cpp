/*
 * Walks a folder tree with a few threads and rolls the sizes up once they have ended. `run` checks
 * and opens the root, queues it and becomes the first walker. Each walker takes a folder under the
 * lock, reads it outside the lock and commits it under the lock again. The walk is over when the
 * queue is empty with no folder in hand, or when it is cancelled; only then are the helpers joined
 * and the totals added up.
 */
#include "FileScanner/FileScanner.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileScanner/DirectoryReader.h"
#include "Platform/Files/PrivateExtents.h"
#include "Platform/Files/StatxMount.h"

namespace pelx {
namespace {

constexpr size_t threadStackBytes = 1'048'576;
constexpr size_t initialNodeRoom = 65'536;
constexpr int automaticThreadLimit = 3;

// Absolute, with "." and ".." components and doubled or trailing slashes dropped; the bytes
// of every remaining component are kept as they are.
std::string standardized(const std::string& root) {
    // An empty root stays empty instead of turning into the working folder, so `validateRoot`
    // reports it as not found.
    if (root.empty()) return root;
    std::string path = root;
    if (path.front() != '/') {
        std::string cwd(PATH_MAX, '\0');
        while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
            // ERANGE only means the buffer is too small, so it is doubled; on another error the
            // root is returned as given.
            if (errno != ERANGE) return root;
            cwd.resize(cwd.size() * 2);
        }
        cwd.resize(std::strlen(cwd.c_str()));
        path = cwd + "/" + path;
    }
    std::vector<std::string_view> parts;
    const std::string_view text(path);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('/', at);
        if (end == std::string_view::npos) end = text.size();
        const auto part = text.substr(at, end - at);
        // Resolved in the text alone, without looking at links; ".." above "/" is dropped. From
        // "/home/u", the root "../a//b/./c/" becomes "/home/a/b/c".
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    if (parts.empty()) return "/";
    std::string result;
    for (const auto part : parts) {
        result += '/';
        result += part;
    }
    return result;
}

// Must pack the numbers as the directory reader does, since the two are compared: major 8, minor 1
// gives 8 * 1048576 + 1 = 8388609.
int32_t deviceNumber(const struct statx& status) {
    return static_cast<int32_t>((status.stx_dev_major << 20) | status.stx_dev_minor);
}

std::set<size_t> lengthsOf(const std::set<std::string>& paths) {
    std::set<size_t> lengths;
    for (const std::string& path : paths) lengths.insert(path.size());
    return lengths;
}

} // namespace

// A collision here costs only time, because the sets still compare the whole key.
size_t FileScanner::FileKeyHash::operator()(const FileKey& key) const noexcept {
    uint64_t h = key.fileID * 0x9e3779b97f4a7c15ULL ^ key.device;
    h ^= h >> 29;
    return static_cast<size_t>(h * 0xbf58476d1ce4e5b9ULL);
}

// The last two members read the member `options_`, as the parameter has been moved from;
// `options_` must therefore stay declared before them.
FileScanner::FileScanner(const std::string& root, ScanOptions options, ScanSeams seams)
    : rootPath_(standardized(root)), options_(std::move(options)), seams_(std::move(seams)),
      startTime_(Clock::now()), startDate_(std::chrono::system_clock::now()),
      tracksFolders_(!options_.stayOnDevice || !options_.allowedDevices.empty()),
      excludedLengths_(lengthsOf(options_.excludedPaths)) {}

FileScanner::~FileScanner() {
    // Still open only when `run` was left by an exception after opening the root; otherwise `run`
    // has closed it and set the field to -1.
    if (rootFd_ >= 0) ::close(rootFd_);
}

int FileScanner::threadCount() const {
    if (options_.workers > 0) return options_.workers;
    const auto processors = static_cast<int>(std::thread::hardware_concurrency());
    // The processor count may be reported as 0 when unknown, which becomes 1; 8 becomes 3.
    return std::clamp(processors, 1, automaticThreadLimit);
}

FileScanner::RootStatus FileScanner::validateRoot() {
    struct statx status {};
    if (::statx(AT_FDCWD, rootPath_.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MODE,
                &status) != 0) {
        // Saved first, because building the error or closing a descriptor may change errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) throw ScanError::rootNotFound(rootPath_);
        throw ScanError::rootUnreadable(rootPath_, error);
    }
    if (!S_ISDIR(status.stx_mode)) throw ScanError::rootNotDirectory(rootPath_);
    const int fault = seams_.openFault ? seams_.openFault(rootPath_) : 0;
    // An injected fault goes through errno, so it is reported just like a real failure to open.
    const int fd = fault != 0 ? (errno = fault, -1) : DirectoryReader::open(rootPath_);
    if (fd < 0) throw ScanError::rootUnreadable(rootPath_, errno);
    // Everything else comes from the open folder, so it describes what is read.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MTIME | STATX_MNT_ID, &status) != 0) {
        const int error = errno;
        ::close(fd);
        throw ScanError::rootUnreadable(rootPath_, error);
    }
    rootFd_ = fd;
    // A mount ID of 0 stands for unknown and makes `isOtherMount` compare devices instead.
    return {deviceNumber(status), (status.stx_mask & STATX_MNT_ID) ? statxMountID(status) : 0, status.stx_ino,
            status.stx_mtime.tv_sec};
}

ScanResult FileScanner::run() {
    const RootStatus root = validateRoot();
    rootDevice_ = root.device;
    rootMountID_ = root.mountID;
    rootSharesBlocks_ = options_.measureSharing && PrivateExtents::canShareBlocks(rootFd_);
    {
        const std::lock_guard guard(lock_);
        startTime_ = Clock::now();
        startDate_ = std::chrono::system_clock::now();
        tree_ = std::make_shared<ScanTree>(rootPath_, rootDevice_, seams_.nodeReservation,
                                           seams_.nameReservation);
        if (!tree_->reserve(std::min(initialNodeRoom, seams_.nodeReservation), 0)) (void)tree_->reserve(1, 0);
        ScanNode rootNode;
        rootNode.flags = NodeFlags::directory;
        rootNode.modified = root.modified;
        rootNode.fileID = root.fileID;
        // The root has to be the first node: `aggregate` stops before index 0, which has no parent
        // to add to.
        tree_->appendNode(rootNode);
        seenDirectories_.insert({static_cast<uint32_t>(rootDevice_), root.fileID});
        openFolders_ = std::make_unique<OpenFolders>(*tree_, rootFd_, seams_.folderDescriptorLimit);
        queue_.push_back({ScanTree::root, rootDevice_, 0, rootPath_.size()});
        dirCount_ = 1;
    }

    {
        const std::lock_guard guard(lock_);
        // The caller counts as a walker before it starts, because `worker` compares this count
        // with `active_` to decide on a helper.
        walkers_ = 1;
        walkerLimit_ = threadCount();
    }
    // The caller walks first; helpers join only while folders wait for a free walker. An
    // exception ends the process, as it would on a helper: leaving here would strand them.
    [this]() noexcept { worker(); }();
    // Nothing starts a helper once the caller's walk has ended: the queue is empty with no
    // folder in hand, or the walk is cancelled.
    std::vector<pthread_t> helpers;
    {
        const std::lock_guard guard(lock_);
        // Taken out under the lock but joined without it, since a helper needs the lock to leave
        // its loop.
        helpers.swap(helpers_);
    }
    for (const pthread_t handle : helpers) pthread_join(handle, nullptr);

    // A cancelled walk leaves folders whose subfolders were never taken.
    openFolders_.reset();
    ::close(rootFd_);
    rootFd_ = -1;
    // Takes the lock itself, so it must run before the guard below; the mutex is not recursive.
    aggregate();
    const std::lock_guard guard(lock_);
    ScanResult result;
    result.tree = tree_;
    // Copied rather than moved, because `progress` may still be called after `run` and counts
    // them.
    result.issues = issues_;
    result.started = startDate_;
    result.duration = std::chrono::duration<double>(Clock::now() - startTime_).count();
    result.files = fileCount_;
    result.directories = dirCount_;
    result.cancelled = cancelled_.isSet();
    result.sharingMeasured = sawPrivate_;
    return result;
}

void FileScanner::cancel() {
    cancelled_.set();
    // Taking the lock after setting the flag means no thread can test it and then miss the wake.
    const std::lock_guard guard(lock_);
    wake_.notify_all();
}

void FileScanner::pause() {
    const std::lock_guard guard(lock_);
    // No wake is needed: walkers test the flag before they take their next folder.
    pausedFlag_ = true;
}

void FileScanner::resume() {
    const std::lock_guard guard(lock_);
    pausedFlag_ = false;
    wake_.notify_all();
}

bool FileScanner::isPaused() const {
    const std::lock_guard guard(lock_);
    return pausedFlag_;
}

ScanProgress FileScanner::progress() const {
    const std::lock_guard guard(lock_);
    // `current_` stays -1 until a folder is taken, which also keeps `tree_` from being used before
    // `run` creates it.
    return {fileCount_,
            dirCount_,
            bytes_,
            static_cast<int64_t>(issues_.size()),
            current_ >= 0 ? tree_->path(current_) : std::string(),
            std::chrono::duration<double>(Clock::now() - startTime_).count()};
}

void FileScanner::worker() {
    DirectoryBatch batch;
    for (;;) {
        Taken taken;
        {
            std::unique_lock guard(lock_);
            bool took = false;
            for (;;) {
                // An empty queue is not the end while another walker has a folder in hand, as that
                // folder may bring more work. With the queue empty and `active_` at 0 the loop
                // falls through and the walker leaves. The cancel flag is tested before each wait,
                // so a cancel also ends a pause.
                if ((queue_.empty() && active_ > 0) || pausedFlag_) {
                    if (cancelled_.isSet()) break;
                    wake_.wait(guard);
                    continue;
                }
                if (!queue_.empty() && !cancelled_.isSet()) {
                    taken = take();
                    took = true;
                    // `take` has already counted this walker, so equal counts mean that nobody is
                    // free. With a limit of 3 and five folders queued, the caller takes one and
                    // starts a helper (1 == 1); that helper takes the second and starts another (2
                    // == 2); the third finds the limit reached.
                    if (!queue_.empty() && active_ == walkers_ && walkers_ < walkerLimit_) startHelper();
                }
                break;
            }
            if (!took) {
                // Leaving: let every other thread re-test the state.
                wake_.notify_all();
                return;
            }
        }
        // Called without the lock, so the seam may itself call `pause`, `cancel` or `progress`.
        if (seams_.folderTaken) seams_.folderTaken(taken.path);
        readAndCommit(taken, batch);
    }
}

void FileScanner::startHelper() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, threadStackBytes);
    pthread_t handle;
    const auto body = [](void* self) -> void* {
        static_cast<FileScanner*>(self)->worker();
        return nullptr;
    };
    // Created under the lock, so the count and the handles stay exact; the new thread waits
    // for the lock like any other walker.
    if (pthread_create(&handle, &attributes, body, this) == 0) {
        helpers_.push_back(handle);
        ++walkers_;
    } else {
        // The walkers there are finish the walk; asking again for each folder would not help.
        walkerLimit_ = walkers_;
    }
    pthread_attr_destroy(&attributes);
}

FileScanner::Taken FileScanner::take() {
    Taken taken;
    // The folder queued last goes first, so the walk tends to go deep before it goes wide.
    taken.item = queue_.back();
    queue_.pop_back();
    ++active_;
    current_ = taken.item.node;
    if (taken.item.node != ScanTree::root) {
        // A copy of its own, because the name is used after the lock is released, while other
        // walkers may be adding to the tree.
        taken.name = tree_->nameBytes(taken.item.node);
        taken.parentFd = openFolders_->take(tree_->nodes()[taken.item.node].parent);
        if (taken.parentFd < 0) taken.openError = errno;
    }
    if (seams_.folderTaken || seams_.openFault) taken.path = tree_->path(taken.item.node);
    return taken;
}

// Each way out goes through one `commit`, which ends the holds made by `take`. A path without it
// would leave `active_` too high and the other walkers waiting for good.
void FileScanner::readAndCommit(const Taken& taken, DirectoryBatch& batch) {
    batch.clear();
    const Pending& item = taken.item;
    const bool isRoot = item.node == ScanTree::root;
    const int fault = seams_.openFault ? seams_.openFault(taken.path) : 0;
    int fd = -1;
    if (fault != 0) {
        errno = fault;
    } else if (taken.openError != 0) {
        errno = taken.openError;
    } else {
        // Opening "." gives the root a second descriptor to hand to `commit`, while `rootFd_`
        // stays open until `run` closes it. Other folders are opened by name alone, so a deep path
        // cannot exceed the system's length limit.
        fd = ::openat(isRoot ? rootFd_ : taken.parentFd, isRoot ? "." : taken.name.c_str(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        const int error = errno;
        // A folder replaced by a link or a file since it was listed is gone as a folder.
        const bool swapped = error == ELOOP || error == ENOTDIR;
        commit(taken, batch, error, swapped ? ScanIssue::Kind::vanished : ScanIssue::kindForError(error), -1,
               false);
        return;
    }
    // Asked of the opened folder rather than taken from the listing, so something mounted there in
    // between is noticed.
    if (options_.stayOnDevice && !isRoot && isOtherMount(fd)) {
        commit(taken, batch, 0, ScanIssue::Kind::ioError, fd, true);
        return;
    }
    // A folder on the root's device follows the answer found for the root; one on another device
    // is left for the reader to check.
    const bool extended = options_.measureSharing && (rootSharesBlocks_ || item.device != rootDevice_);
    int failure = 0;
    try {
        failure = seams_.readEntries(fd, extended, batch);
    } catch (const std::bad_alloc&) {
        // A folder too large for the memory left keeps what was read; the walk goes on. Let
        // through, the exception would end the process from this thread.
        failure = ENOMEM;
    }
    commit(taken, batch, failure, ScanIssue::kindForError(failure), fd, false);
}

// A folder whose status cannot be had counts as the same mount and is read. Allowed devices are
// accepted first. Mount IDs are preferred to devices: a bind mount can have the root's device
// number but another ID, while a btrfs subvolume can have another device number within the same
// mount.
bool FileScanner::isOtherMount(int fd) const {
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &status) != 0) return false;
    const int32_t device = deviceNumber(status);
    if (options_.allowedDevices.contains(device)) return false;
    if ((status.stx_mask & STATX_MNT_ID) && rootMountID_ != 0) return statxMountID(status) != rootMountID_;
    return device != rootDevice_;
}

void FileScanner::aggregate() {
    const std::lock_guard guard(lock_);
    // Works only because a parent has a lower index than its children: going backwards, each node
    // is complete before it is added. With folder 1 in root 0 and a 10-byte file 2 in folder 1,
    // step 2 gives the folder 10 bytes and step 1 passes them to the root.
    for (int32_t i = tree_->count() - 1; i >= 1; --i) {
        const ScanNode& node = tree_->nodes()[i];
        ScanNode& parent = tree_->mutableNode(node.parent);
        parent.fileCount += node.fileCount;
        // A further name of a file already met adds to the file count above, but its sizes are
        // left out so the same blocks are not summed twice.
        if (node.flags.contains(NodeFlags::hardLinkDuplicate)) continue;
        parent.logicalSize += node.logicalSize;
        parent.allocatedSize += node.allocatedSize;
        // Only a positive value is added, so a negative one cannot lower the parent's sum.
        if (node.privateSize > 0) parent.privateSize += node.privateSize;
    }
}

} // namespace pelx
