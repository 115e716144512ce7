// The floor a scan is measured against: a bare walk of one folder tree with N threads, one
// getdents64 listing and one statx per entry, summing the sizes, with nothing kept.
//
//   barewalk [--workers N] FOLDER
//
// Prints the entry count and the logical and allocated bytes (links counted once per name, as
// the walk keeps no set). Threads share one stack of folders under one lock, as the scanner's do.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Worker threads all run worker() on one object until no folder is left. The lock guards the stack
// and the count of busy workers; the totals are atomics, added to without it.
class Walk {
public:
    explicit Walk(std::string root) { pending_.push_back(std::move(root)); }

    void worker() {
        // Aligned for the record type, since the bytes are read in place as dirent64 records.
        alignas(struct dirent64) std::array<char, 32768> listing;
        std::vector<std::string> found;
        for (;;) {
            std::string folder;
            {
                std::unique_lock guard(lock_);
                // An empty stack alone does not end the walk: a busy worker may still push
                // subfolders. Only an empty stack with nobody active is final.
                wake_.wait(guard, [&] { return !pending_.empty() || active_ == 0; });
                if (pending_.empty()) return;
                folder = std::move(pending_.back());
                pending_.pop_back();
                // Raised under the same lock as the pop, so no other worker can see an empty stack
                // and a zero count while this folder is unread.
                ++active_;
            }
            found.clear();
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
            // A folder that could not be opened skips the loop and adds nothing; an end of listing
            // (0) or an error (-1) stops it.
            for (ssize_t got; fd >= 0 && (got = ::getdents64(fd, listing.data(), listing.size())) > 0;) {
                for (ssize_t at = 0; at < got;) {
                    const auto* entry = reinterpret_cast<const struct dirent64*>(listing.data() + at);
                    // Advanced before any continue, or a skipped entry would be read forever.
                    at += entry->d_reclen;
                    const char* name = entry->d_name;
                    // Skips "." and "..", which would lead back into the same folder or up out of
                    // it, but keeps names such as ".cache" or "..x".
                    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                    struct statx status {};
                    if (::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                                STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_SIZE |
                                    STATX_BLOCKS | STATX_MTIME,
                                &status) != 0)
                        continue;
                    entries_.fetch_add(1, std::memory_order_relaxed);
                    // Folders count as entries but add no bytes. Links are not followed, so a link
                    // to a folder is summed as a small file.
                    if (S_ISDIR(status.stx_mode)) {
                        found.push_back(folder + "/" + name);
                    } else {
                        logical_.fetch_add(status.stx_size, std::memory_order_relaxed);
                        // statx counts blocks in units of 512 bytes whatever the file system's
                        // block size: 8 blocks are 4,096 bytes.
                        allocated_.fetch_add(status.stx_blocks * 512, std::memory_order_relaxed);
                    }
                }
            }
            if (fd >= 0) ::close(fd);
            // The subfolders are pushed and the worker marked idle under one lock, so the stack
            // never looks finished in between. All waiters are woken, either to share the new
            // folders or to return.
            const std::lock_guard guard(lock_);
            for (std::string& path : found) pending_.push_back(std::move(path));
            --active_;
            wake_.notify_all();
        }
    }

    void print() const {
        std::printf("entries         %llu\nlogical bytes   %llu\nallocated bytes %llu\n",
                    static_cast<unsigned long long>(entries_.load()),
                    static_cast<unsigned long long>(logical_.load()),
                    static_cast<unsigned long long>(allocated_.load()));
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<std::string> pending_;
    int active_ = 0;
    std::atomic<uint64_t> entries_{0}, logical_{0}, allocated_{0};
};

} // namespace

int main(int argc, char** argv) {
    int workers = 8;
    std::string root;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--workers" && i + 1 < argc) {
            // At least one thread: text that is no number reads as 0 and becomes 1.
            workers = std::max(1, std::atoi(argv[++i]));
        } else if (root.empty() && arg.rfind("--", 0) != 0) {
            root = arg;
        } else {
            std::fprintf(stderr, "usage: barewalk [--workers N] FOLDER\n");
            return 2;
        }
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: barewalk [--workers N] FOLDER\n");
        return 2;
    }
    Walk walk(root);
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) threads.emplace_back([&] { walk.worker(); });
    // Joining makes every relaxed addition visible before the totals are printed.
    for (std::thread& thread : threads) thread.join();
    walk.print();
    return 0;
}
