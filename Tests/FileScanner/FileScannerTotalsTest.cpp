/*
 * Builds real folder trees in a temporary directory, scans them, and compares the resulting tree
 * with figures got independently of the scanner. The totals test takes a descriptor walk and lstat
 * sums once per shape, before scanning, and asks du again after each scan. The other tests cover
 * what a healthy disk does not show: refused folders, a cancelled scan, unexaminable entries,
 * over-long names and memory running out. They bring these about through ScanSeams, whose hooks
 * stand in for opening or reading folders and must be set before the scanner is constructed.
 */
#include "FileScanner/FileScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "FileScanner/ScanFixtures.h"
#include "Support/FakeDirectoryReader.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// Every entry below `fd` as a path relative to the walk's start, by descriptors only, so
// paths longer than the system's limit are walked too. Folders' own sizes are summed apart.
struct Listing {
    // A multiset, so that an entry held twice by the scanned tree shows up as a difference instead
    // of collapsing into one.
    std::multiset<std::string> paths;
    // Includes the start folder's own size. It is subtracted from what du prints, because du
    // counts folders and the scanner's totals do not.
    int64_t folderApparent = 0;
    // In bytes: st_blocks counts 512-byte units whatever the file system's block size is.
    int64_t folderAllocated = 0;
};

// Takes over `fd`: fdopendir adopts it and closedir releases it, so the caller must not close it.
// One descriptor per nesting level stays open during the recursion. The result goes out through
// `listing` because the ASSERT macros need a function that returns void.
void listBelow(int fd, const std::string& prefix, Listing& listing) {
    DIR* dir = ::fdopendir(fd);
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The prefix is empty at the top, so paths look like "/a/b", the same form the test gets
        // by cutting the root off a tree path.
        const std::string path = prefix + "/" + name;
        listing.paths.insert(path);
        struct stat st {};
        // The name is resolved against the open folder, so the system gets a single component
        // however deep the walk is. Without AT_SYMLINK_NOFOLLOW a link to a folder would be taken
        // for a folder and walked.
        ASSERT_EQ(::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0) << path;
        if (!S_ISDIR(st.st_mode)) continue;
        listing.folderApparent += st.st_size;
        listing.folderAllocated += st.st_blocks * 512;
        // The recursive call owns this descriptor and closes it.
        const int child =
            ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ASSERT_GE(child, 0) << path;
        listBelow(child, path, listing);
    }
    ::closedir(dir);
}

// Starts the folder sums with the root's own size, since listBelow adds only the folders it finds
// below its start.
Listing listingOf(const std::string& root) {
    Listing listing;
    struct stat st {};
    EXPECT_EQ(::lstat(root.c_str(), &st), 0);
    listing.folderApparent = st.st_size;
    listing.folderAllocated = st.st_blocks * 512;
    // A failed open passes -1 on, which fdopendir rejects, so the failure is reported by the
    // assertion in listBelow.
    listBelow(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), "", listing);
    return listing;
}

// The first number `command` prints, or -1 when it cannot be run.
int64_t firstNumberOf(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    long long value = -1;
    // A command the shell cannot find still yields a pipe, but with nothing to read: fscanf then
    // returns EOF and the answer stays -1. For du, reading stops at the tab between the number and
    // the path.
    if (std::fscanf(pipe, "%lld", &value) != 1) value = -1;
    ::pclose(pipe);
    return value;
}

// Entries one listing has and the other lacks (a duplicate counts as extra), a few of each.
std::string differenceOf(const std::multiset<std::string>& scanned,
                         const std::multiset<std::string>& listed) {
    std::vector<std::string> extra, missing;
    // set_difference needs sorted input, which a multiset gives, and it respects repeats: a path
    // held twice in `scanned` and once in `listed` comes out once as extra.
    std::ranges::set_difference(scanned, listed, std::back_inserter(extra));
    std::ranges::set_difference(listed, scanned, std::back_inserter(missing));
    // The empty string means equal, which is what the caller compares with.
    if (extra.empty() && missing.empty()) return "";
    std::string text =
        std::to_string(extra.size()) + " extra, " + std::to_string(missing.size()) + " missing:";
    // At most three names per side, each cut to 40 bytes, keep a failure readable for folders with
    // thousands of entries. One stray path gives "1 extra, 0 missing: +/a/b".
    for (size_t i = 0; i < std::min<size_t>(3, extra.size()); ++i) text += " +" + extra[i].substr(0, 40);
    for (size_t i = 0; i < std::min<size_t>(3, missing.size()); ++i) text += " -" + missing[i].substr(0, 40);
    return text;
}

// The iterator's own descriptor is counted too. It adds the same amount to each call, so compare
// two results with each other and do not read one as an exact number.
int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The members are public because the shape builders reach them through a FileScannerTotals
// reference, which protected access would not allow from the test class derived from it.
class FileScannerTotals : public ::testing::Test {
public:
    // Gives the path without creating the folder. It lies inside the temporary directory, so a
    // test can delete and rebuild it while `dir` stays.
    [[nodiscard]] std::string root() const { return dir / "root"; }

    // A folder deep enough that its path passes the system's path limit, built through
    // descriptors; a file at the bottom.
    void makeDeep(const std::string& relative, int levels, const std::string& leaf) {
        int fd = ::open(dir.makeDir(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // 200 bytes fit the 255-byte limit for one name, and each level adds 201 with its slash:
        // 30 levels give 6,030 bytes and 24 give 4,824, both past the 4,096 of PATH_MAX.
        const std::string component(200, 'd');
        for (int i = 0; i < levels; ++i) {
            ASSERT_EQ(::mkdirat(fd, component.c_str(), 0700), 0);
            // Steps into the new folder before the parent is closed, so at most two descriptors
            // are open here and no long path is handed to the system.
            const int next = ::openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            ASSERT_GE(next, 0);
            fd = next;
        }
        // The file is named "leaf" in each case; the `leaf` argument is its content.
        const int file = ::openat(fd, "leaf", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, leaf.data(), leaf.size()), static_cast<ssize_t>(leaf.size()));
        ::close(file);
        ::close(fd);
    }

    // Makes a file of `size` bytes that is a hole except for four bytes at `dataAt`; a negative
    // `dataAt` leaves the whole file a hole. Keep `dataAt` + 4 within `size`, or the write makes
    // the file longer.
    void writeSparse(const std::string& relative, off_t size, off_t dataAt) {
        const std::string path = dir.writeFile(relative);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Sets the length without writing data, which is what makes logical and allocated size
        // differ on file systems that support holes.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        if (dataAt >= 0) {
            ASSERT_EQ(::pwrite(fd, "data", 4, dataAt), 4);
        }
        ::close(fd);
    }

    test::TempDir dir;
};

// Each shape is scanned with one and with several threads; the tree must hold every entry
// exactly once, and its totals must agree with plain status calls and with du.
TEST_F(FileScannerTotals, TotalsAndEntriesMatchTheFileSystem) {
    // One tree to build and scan. `build` may assume an existing, empty root folder.
    struct Shape {
        const char* name;
        std::function<void(FileScannerTotals&)> build;
    };
    const Shape shapes[] = {
        {"empty folders",
         [](FileScannerTotals& t) {
             // Eight folders with the root and no files: both size totals must be zero, while the
             // folders are still counted.
             t.dir.makeDir("root/a/b/c");
             t.dir.makeDir("root/e1");
             t.dir.makeDir("root/e2/e3/e4");
         }},
        {"hard links in several folders",
         [](FileScannerTotals& t) {
             // One 5,000-byte inode under four names. With the one-byte "plain" file this makes
             // five files but 5,001 logical bytes, since files count per link and sizes per inode.
             const std::string first = t.dir.writeFile("root/one/f", std::string(5000, 'h'));
             for (const char* other : {"root/two/f", "root/two/g", "root/three/deeper/f"}) {
                 // link() does not create folders, so the parent has to exist first.
                 t.dir.makeDir(std::filesystem::path(other).parent_path());
                 ASSERT_EQ(::link(first.c_str(), (t.dir / other).c_str()), 0);
             }
             t.dir.writeFile("root/one/plain", "p");
         }},
        {"sparse files",
         [](FileScannerTotals& t) {
             // Logical sizes add up to 19 MiB (10 + 8 + 1), while allocation covers little more
             // than the two four-byte writes where holes are supported. The last file's data ends
             // exactly at its length.
             t.writeSparse("root/holes/empty-10M", 10 << 20, -1);
             t.writeSparse("root/holes/middle", 8 << 20, 4 << 20);
             t.writeSparse("root/holes/end", 1 << 20, (1 << 20) - 4);
         }},
        {"symbolic links are not followed",
         [](FileScannerTotals& t) {
             // A link counts with the length of its target and not as a file: 3,000 + 4 + 19 + 300
             // + 2 gives 3,325 logical bytes and a file count of one.
             t.dir.writeFile("root/real/file", std::string(3000, 'r'));
             ASSERT_EQ(::symlink("real", (t.dir / "root/to-folder").c_str()), 0);
             ASSERT_EQ(::symlink("/nonexistent/target", (t.dir / "root/dangling").c_str()), 0);
             ASSERT_EQ(::symlink(std::string(300, 'l').c_str(), (t.dir / "root/long-target").c_str()), 0);
             // Points back to the root, so a scanner that followed links would go round in a loop.
             ASSERT_EQ(::symlink("..", (t.dir / "root/real/up").c_str()), 0);
         }},
        {"raw names",
         [](FileScannerTotals& t) {
             // Names that are legal on Linux but awkward to handle: control characters, invalid
             // UTF-8, a leading space. The last is 251 bytes long so that with "-dir" added it
             // reaches exactly the 255-byte limit.
             for (const std::string& name :
                  {std::string("new\nline"), std::string("\xff\xfe bad"), std::string("tab\tname"),
                   std::string(" lead"), std::string("\x01"), std::string(251, 'n')}) {
                 t.dir.writeFile("root/names/" + name, name);
                 t.dir.writeFile("root/names/" + name + "-dir/inside", name);
             }
         }},
        {"a folder longer than several bulk buffers",
         [](FileScannerTotals& t) {
             // About 380 bytes a record: 256 KiB holds some 690 of them.
             for (int i = 0; i < 3000; ++i) {
                 const std::string number = std::to_string(i);
                 // Sizes run from 0 to 12 bytes, so empty files are included. The 3,000 files hold
                 // 17,985 bytes; the five in the subfolders below bring that to 17,990 bytes in
                 // 3,005 files.
                 t.dir.writeFile("root/many/" + number + std::string(240, 'm'), std::string(i % 13, 'x'));
             }
             for (int i = 0; i < 5; ++i) t.dir.writeFile("root/many/sub" + std::to_string(i) + "/f", "f");
         }},
        {"nesting past the path limit", [](FileScannerTotals& t) { t.makeDeep("root/deep", 30, "bottom"); }},
        {"hard-linked symbolic links and pipes",
         [](FileScannerTotals& t) {
             t.dir.makeDir("root/a");
             t.dir.makeDir("root/b");
             ASSERT_EQ(::symlink(std::string(100, 't').c_str(), (t.dir / "root/a/link").c_str()), 0);
             // With flags of 0 linkat links the symbolic link itself and not its target, which
             // does not exist. Its 100 bytes must be counted once although two folders hold it.
             ASSERT_EQ(::linkat(AT_FDCWD, (t.dir / "root/a/link").c_str(), AT_FDCWD,
                                (t.dir / "root/b/link").c_str(), 0),
                       0);
             ASSERT_EQ(::mkfifo((t.dir / "root/a/fifo").c_str(), 0600), 0);
             ASSERT_EQ(::link((t.dir / "root/a/fifo").c_str(), (t.dir / "root/b/fifo").c_str()), 0);
         }},
        {"special files",
         [](FileScannerTotals& t) {
             t.dir.makeDir("root/special");
             // A pipe must appear as an entry without counting as a file, so this shape has one
             // file of one byte.
             ASSERT_EQ(::mkfifo((t.dir / "root/special/fifo").c_str(), 0600), 0);
             t.dir.writeFile("root/special/file", "s");
         }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // Clears the previous shape, whose entries would otherwise be counted in this one.
        test::removeTree(root());
        dir.makeDir("root");
        shape.build(*this);
        // Taken once, after the build and before the scans, so both worker counts are held to the
        // same figures.
        const Listing listing = listingOf(root());
        const test::Totals expected = test::totalsOf(root());
        for (const int workers : {1, 4}) {
            SCOPED_TRACE(workers);
            ScanOptions options;
            options.workers = workers;
            FileScanner scanner(root(), options);
            const ScanResult result = scanner.run();
            const ScanTree& tree = *result.tree;
            test::expectConsistentTree(tree);
            EXPECT_TRUE(result.issues.empty());
            std::multiset<std::string> paths;
            // Starts at 1 because node 0 is the root itself, which the listing does not contain.
            for (int32_t i = 1; i < tree.count(); ++i) paths.insert(tree.path(i).substr(root().size()));
            EXPECT_EQ(differenceOf(paths, listing.paths), "");
            const ScanNode top = tree[ScanTree::root];
            // The root node carries the directory flag, so the scanner's folder count must include
            // the root.
            const auto folders = std::ranges::count_if(
                tree.nodes(), [](const ScanNode& n) { return n.flags.contains(NodeFlags::directory); });
            EXPECT_EQ(result.directories, folders);
            EXPECT_EQ(result.files, static_cast<int64_t>(top.fileCount));
            // totalsOf opens folders by full path and cannot get below the path limit, so its sums
            // would be short for the deep shape. That shape is still held to the listing and to
            // du.
            if (listing.paths.find("/deep") == listing.paths.end()) {
                EXPECT_EQ(top.fileCount, static_cast<uint32_t>(expected.files));
                EXPECT_EQ(top.logicalSize, expected.logical);
                EXPECT_EQ(top.allocatedSize, expected.allocated);
            }
            // Once run() has returned, the progress counters must have arrived at the figures in
            // the result.
            EXPECT_EQ(scanner.progress().files, result.files);
            EXPECT_EQ(scanner.progress().directories, result.directories);
            // du counts folders' own sizes too; the scanner does not.
            const std::string quoted = "'" + root() + "'";
            // -B1 makes du print bytes instead of larger units. The single quotes keep the root
            // one word for the shell.
            const int64_t apparent = firstNumberOf("du -s --apparent-size -B1 " + quoted + " 2>/dev/null");
            const int64_t allocated = firstNumberOf("du -s -B1 " + quoted + " 2>/dev/null");
            // Where du gives no number, this comparison is skipped and the test rests on the other
            // ones.
            if (apparent >= 0 && allocated >= 0) {
                EXPECT_EQ(top.logicalSize, apparent - listing.folderApparent);
                EXPECT_EQ(top.allocatedSize, allocated - listing.folderAllocated);
            }
        }
    }
}

// No road through a scan, the failing ones included, may leave a descriptor open.
TEST_F(FileScannerTotals, NoDescriptorOutlivesAScan) {
    for (int i = 0; i < 6; ++i) dir.writeFile("root/d" + std::to_string(i) + "/sub/f", "f");
    dir.writeFile("root/file", "f");
    makeDeep("root/deep", 24, "x");
    struct Case {
        const char* name;
        std::string root;
        // Returns the error number with which opening the given path should fail, or 0 to let it
        // go ahead. An empty function injects nothing.
        std::function<int(const std::string&)> openFault;
        bool cancelEarly;
        // Trouble with the root itself must end in a ScanError. Refused folders further down and a
        // cancelled scan must return normally.
        bool throws;
    };
    const Case cases[] = {
        {"whole walk", root(), {}, false, false},
        {"root missing", dir / "missing", {}, false, true},
        {"root a file", dir / "root/file", {}, false, true},
        {"root refused", root(), [](const std::string&) { return EACCES; }, false, true},
        {"folders refused", root(), [this](const std::string& path) { return path == root() ? 0 : EACCES; },
         false, false},
        {"cancelled at once", root(), {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = openDescriptors();
        {
            ScanSeams seams;
            seams.openFault = c.openFault;
            // The hook needs the scanner, but the scanner takes the hook in its constructor. This
            // pointer breaks the circle and has to be set before run() starts.
            FileScanner* self = nullptr;
            if (c.cancelEarly) seams.folderTaken = [&self](const std::string&) { self->cancel(); };
            ScanOptions options;
            options.workers = 3;
            FileScanner scanner(c.root, options, seams);
            self = &scanner;
            try {
                (void)scanner.run();
                // Both ways out are checked, so a scan that should have thrown but returned fails
                // here.
                EXPECT_FALSE(c.throws);
            } catch (const ScanError&) {
                EXPECT_TRUE(c.throws);
            }
            // The scanner still exists at this point, so run() itself must have closed everything;
            // the second check, after the block, covers the destructor.
            EXPECT_EQ(openDescriptors(), before) << "after run";
        }
        EXPECT_EQ(openDescriptors(), before);
    }
}

// An entry the system could not examine carries no device: it must not pass for a folder on
// another mount.
TEST_F(FileScannerTotals, AnEntryThatCouldNotBeExaminedIsNoBoundary) {
    dir.makeDir("root");
    RawEntry folder;
    // The entry has a known type but failed to be examined, so its device is left unset.
    folder.error = EACCES;
    folder.objType = RawEntry::typeDirectory;
    folder.fileID = 77;
    // A copy, so the two entries differ in error, type and name and in nothing else.
    RawEntry file = folder;
    file.error = ENOENT;
    file.objType = RawEntry::typeRegular;
    ScanSeams seams;
    seams.readEntries = test::fakeReader({{"locked", folder}, {"gone", file}});
    // The device comparison matters when the scan stays on one device; the other setting must give
    // the same result.
    for (const bool stayOnDevice : {true, false}) {
        ScanOptions options;
        options.workers = 1;
        options.stayOnDevice = stayOnDevice;
        FileScanner scanner(root(), options, seams);
        const ScanResult result = scanner.run();
        const auto locked = result.tree->index(root() + "/locked");
        ASSERT_TRUE(locked.has_value());
        // Compares the whole flag set, so an additional mark on the folder, such as one for a
        // mount boundary, fails the test.
        EXPECT_EQ((*result.tree)[*locked].flags, NodeFlags(NodeFlags::directory)) << stayOnDevice;
        EXPECT_EQ((*result.tree)[*locked].childCount, 0);
        ASSERT_EQ(result.issues.size(), 2u);
        // Issues are compared by position, in the order in which the reader lists the entries:
        // EACCES becomes permissionDenied and ENOENT becomes vanished.
        EXPECT_EQ(result.issues[0],
                  (ScanIssue{root() + "/locked", ScanIssue::Kind::permissionDenied, EACCES}));
        EXPECT_EQ(result.issues[1], (ScanIssue{root() + "/gone", ScanIssue::Kind::vanished, ENOENT}));
    }
}

// Names longer than a node can hold are cut in the node only: the names after them and the
// folder's totals are untouched.
TEST_F(FileScannerTotals, NamesPastTheNodeLimitAreCutWithoutShiftingOthers) {
    dir.makeDir("root");
    // `length` is the name the reader delivers, `stored` what the node must keep: the smaller of
    // `length` and 65,535.
    struct Case {
        size_t length;
        size_t stored;
    };
    // Exactly at the limit, one past it and well past it. 65,535 is the largest 16-bit number; a
    // length that wrapped round would come out as 0 for 65,536 and 4,464 for 70,000.
    for (const Case c : {Case{65'535, 65'535}, Case{65'536, 65'535}, Case{70'000, 65'535}}) {
        SCOPED_TRACE(c.length);
        std::vector<test::FakeEntry> entries(3);
        // The long name sits between two short ones, so an offset computed from the uncut length
        // would spoil "after".
        const std::string names[] = {"before", std::string(c.length, 'L'), "after"};
        for (size_t i = 0; i < entries.size(); ++i) {
            entries[i].name = names[i];
            entries[i].entry.objType = RawEntry::typeRegular;
            entries[i].entry.fileID = 100 + i;
            // Sizes 1, 2 and 3 give the root 6 bytes, which shows that the entry with the cut name
            // is still counted in full.
            entries[i].entry.logicalSize = static_cast<int64_t>(i + 1);
        }
        ScanSeams seams;
        // Linux file systems commonly stop at 255 bytes a name, so names this long have to come
        // from a fake reader.
        seams.readEntries = test::fakeReader(entries);
        ScanOptions options;
        options.workers = 1;
        FileScanner scanner(root(), options, seams);
        const ScanResult result = scanner.run();
        const ScanTree& tree = *result.tree;
        test::expectConsistentTree(tree);
        ASSERT_EQ(tree.count(), 4);
        EXPECT_EQ(tree.nameBytes(1), "before");
        EXPECT_EQ(tree.nameBytes(2), names[1].substr(0, c.stored));
        EXPECT_EQ(tree.nameBytes(3), "after");
        EXPECT_EQ(tree[ScanTree::root].logicalSize, 6);
        EXPECT_EQ(result.files, 3);
        EXPECT_TRUE(result.issues.empty());
    }
}

// Memory running out while a folder's entries are gathered costs that folder's remaining
// entries, not the scan (nor the process: the reading runs on a scanning thread).
TEST_F(FileScannerTotals, AFolderThatRunsOutOfMemoryKeepsWhatWasRead) {
    for (int i = 0; i < 3; ++i) dir.writeFile("root/huge/f" + std::to_string(i), "h");
    dir.writeFile("root/other/f", "o");
    const std::string huge = dir / "root/huge";
    for (const int workers : {1, 3}) {
        ScanSeams seams;
        // Gathering the huge folder's entries fails to grow its storage once they are read.
        seams.readEntries = [huge](int fd, bool extended, DirectoryBatch& batch) {
            // readlink adds no terminator. The zeroed buffer, with its last byte held back from
            // the call, makes the result a valid string.
            char target[PATH_MAX] = {};
            // The hook is given a descriptor and no path, so it finds out which folder it is
            // reading from the process's own descriptor links.
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            const bool isHuge = ::readlink(link.c_str(), target, sizeof target - 1) > 0 && huge == target;
            // The real read comes first, so the batch already holds the folder's three files when
            // the exception is thrown.
            const int error = DirectoryReader::read(fd, extended, batch);
            if (isHuge) throw std::bad_alloc();
            return error;
        };
        ScanOptions options;
        options.workers = workers;
        const int before = openDescriptors();
        FileScanner scanner(root(), options, seams);
        const ScanResult result = scanner.run();
        test::expectConsistentTree(*result.tree);
        ASSERT_EQ(result.issues.size(), 1u);
        EXPECT_EQ(result.issues[0], (ScanIssue{huge, ScanIssue::Kind::ioError, ENOMEM}));
        // All three entries read before the failure must stay in the tree; with the one in "other"
        // that makes four files.
        EXPECT_EQ((*result.tree)[*result.tree->index(huge)].childCount, 3);
        EXPECT_EQ(result.files, 4);
        // The folder that failed must have its descriptor closed as well.
        EXPECT_EQ(openDescriptors(), before);
    }
}

} // namespace
} // namespace pelx
