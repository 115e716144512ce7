/*
 * Builds real folder trees in a temporary directory, scans them and checks the node tree, counts,
 * flags and issues that come back. Most tests go through the fixture's scan(), which also checks
 * the whole tree for consistency, and then look nodes up by path with node(). Conditions that a
 * real file system won't produce on demand, such as a refused open or a folder replaced mid-walk,
 * are injected through the callbacks in ScanSeams. A root that can't be used ends in a thrown
 * ScanError, which errorOf() turns into a value, while trouble below the root is expected in
 * result.issues with the rest of the tree intact.
 */
#include "FileScanner/FileScanner.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileScanner/ScanFixtures.h"
#include "Support/FakeDirectoryReader.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::expectConsistentTree;
using test::totalsOf;

// GoogleTest constructs a new fixture object for each test, so path names reused between tests,
// such as root, refer to different temporary folders.
class FileScannerTest : public ::testing::Test {
protected:
    // The scanner is local, so the returned tree has to stay usable after the scanner is
    // destroyed. Tests that need the scanner afterwards, for progress() for example, build their
    // own and bypass this helper.
    ScanResult scan(const std::string& root, ScanOptions options = {}, ScanSeams seams = {}) {
        FileScanner scanner(root, std::move(options), std::move(seams));
        ScanResult result = scanner.run();
        expectConsistentTree(*result.tree);
        return result;
    }

    // A path that isn't in the tree records a failure and yields a default node, so the calling
    // test carries on. EXPECT is needed here because the ASSERT macros work only in functions
    // returning void.
    ScanNode node(const ScanResult& result, const std::string& path) {
        const auto index = result.tree->index(path);
        EXPECT_TRUE(index.has_value()) << path;
        return index ? (*result.tree)[*index] : ScanNode{};
    }

    // The length is set without writing data, then a single byte is put in the middle, so the file
    // owns some storage but far less than its length. With 1 << 22 the byte lands at offset
    // 2097152. A failing ASSERT leaves this helper only, not the test that called it.
    void writeSparse(const std::string& path, off_t size) {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, "x", 1, size / 2), 1);
        ::close(fd);
    }

    test::TempDir dir;
};

// An empty result means that the scan finished without throwing. Both construction and run() are
// inside the try, so it doesn't matter which of them throws; exceptions of other types pass
// through to GoogleTest.
std::optional<ScanError> errorOf(const std::string& root, ScanSeams seams = {}) {
    try {
        FileScanner scanner(root, {}, std::move(seams));
        (void)scanner.run();
    } catch (const ScanError& error) {
        return error;
    }
    return std::nullopt;
}

TEST_F(FileScannerTest, AnUnusableRootIsThrown) {
    dir.writeFile("file");
    dir.makeDir("folder");
    // The link leads to a perfectly good folder, yet the table expects rootNotDirectory for it: a
    // root that is itself a symbolic link is rejected, not followed.
    ASSERT_EQ(::symlink("folder", (dir / "link").c_str()), 0);
    // The two links point at each other, so resolving anything below loop-a fails with ELOOP. The
    // table asks for loop-a/x because the link must be an inner component to be followed at all.
    ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);
    // The last name alone is PATH_MAX bytes, so the path is over the limit however short the
    // temporary folder's path is.
    const std::string tooLong = dir.path() + "/" + std::string(PATH_MAX, 'x');
    struct Case {
        std::string root;
        ScanError expected;
    };
    const Case cases[] = {
        {dir / "missing", ScanError::rootNotFound(dir / "missing")},
        {dir / "file/below", ScanError::rootNotFound(dir / "file/below")}, // ENOTDIR
        {dir / "file", ScanError::rootNotDirectory(dir / "file")},
        {dir / "link", ScanError::rootNotDirectory(dir / "link")},
        // Neither missing nor a file: the status call itself failed.
        {tooLong, ScanError::rootUnreadable(tooLong, ENAMETOOLONG)},
        {dir / "loop-a/x", ScanError::rootUnreadable(dir / "loop-a/x", ELOOP)},
    };
    // The message is cut to 120 characters to keep the over-long root from flooding the output.
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.root), c.expected) << c.root.substr(0, 120);

    // This folder exists and is a directory, so it passes the checks exercised by the table. The
    // injected EACCES then shows that a failed open of the root is thrown too, not listed as an
    // issue.
    ScanSeams refused;
    refused.openFault = [](const std::string&) { return EACCES; };
    EXPECT_EQ(errorOf(dir / "folder", refused), ScanError::rootUnreadable(dir / "folder", EACCES));
}

TEST_F(FileScannerTest, ARootThatCannotBeExaminedIsUnreadableNotMissing) {
    // As nobody, the status call on a folder inside a root-only folder fails with EACCES.
    dir.makeDir("locked/root");
    // With mode 0700 on the parent, other users can't search it, so they can't even ask for the
    // status of the folder inside.
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0700), 0);
    const std::string root = dir / "locked/root";
    // Dropping root rights can't be undone within a process, so it happens in a child and the test
    // process keeps its own. The child reports by exit code: 0 for the expected error, 3 when it
    // could not change user, 4 for another outcome.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first, because after setuid() the process no longer has the
        // right to change it. _exit() ends the child without running the destructors and exit
        // handlers it inherited from the test process.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const auto error = errorOf(root);
        ::_exit(error == ScanError::rootUnreadable(root, EACCES) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // An ordinary user can't switch to another identity, so the test is skipped there instead of
    // failing.
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Only the constructor and rootPath() are used, so none of these folders has to exist.
TEST_F(FileScannerTest, TheRootPathIsStandardised) {
    std::string cwd(PATH_MAX, '\0');
    ASSERT_NE(::getcwd(cwd.data(), cwd.size()), nullptr);
    // getcwd() fills part of the buffer; without the cut, the remaining null bytes would end up in
    // the middle of the expected path.
    cwd.resize(std::strlen(cwd.c_str()));
    // In "//data//x/./y/../z" the empty parts and "." drop out and ".." removes y, which leaves
    // /data/x/z. A ".." at the top stays at "/", and a relative path is put behind the working
    // directory. The last pair holds a byte that isn't valid UTF-8 and must come through
    // unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"/", "/"},
        {"//", "/"},
        {"/data/", "/data"},
        {"//data//x/./y/../z", "/data/x/z"},
        {"/..", "/"},
        {"relative/dir/", (cwd == "/" ? "" : cwd) + "/relative/dir"},
        {std::string("/caf\xe9/", 6), std::string("/caf\xe9", 5)},
    };
    for (const auto& [given, expected] : cases) EXPECT_EQ(FileScanner(given).rootPath(), expected) << given;
}

TEST_F(FileScannerTest, AnEmptyRootGivesOneNode) {
    FileScanner scanner(dir.path());
    // progress() may be called before run(); it then reports zero counts and an empty path.
    const ScanProgress before = scanner.progress();
    EXPECT_EQ(before.files, 0);
    EXPECT_EQ(before.directories, 0);
    EXPECT_EQ(before.currentPath, "");
    EXPECT_GE(before.elapsed, 0);
    const ScanResult result = scanner.run();
    EXPECT_EQ(result.tree->count(), 1);
    EXPECT_EQ(result.files, 0);
    EXPECT_EQ(result.directories, 1);
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.issues.empty());
    // The figures remain readable after the walk. The root counts itself as a directory, and the
    // path shown is that of the last folder handled.
    const ScanProgress after = scanner.progress();
    EXPECT_EQ(after.directories, 1);
    EXPECT_EQ(after.currentPath, dir.path());
}

TEST_F(FileScannerTest, ClassifiesAndRollsUpAMixedTree) {
    const std::string root = dir.makeDir("root");
    dir.writeFile("root/a/data", std::string(3000, 'a'));
    dir.makeDir("root/b/sub");
    // Both names refer to one file, so its storage must enter the totals once although two entries
    // are listed.
    ASSERT_EQ(::link((dir / "root/a/data").c_str(), (dir / "root/b/data-link").c_str()), 0);
    dir.writeFile("root/b/sub/deep.txt", std::string(70000, 'd'));
    dir.writeFile("outside/secret", "not to be seen");
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "root/to-outside").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "root/broken").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "root/fifo").c_str(), 0600), 0);
    // Neither 0xe9 nor 0xff forms valid UTF-8 here, so any text conversion of names along the way
    // would change them.
    const std::string odd("caf\xe9\xff", 5);
    dir.writeFile("root/" + odd + "/inner", "i");
    writeSparse(dir / "root/sparse", 1 << 22);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "root/socket";
    // sun_path is a short fixed array. If the temporary path doesn't fit with its terminating
    // null, the socket is left out and the rest of the test still runs.
    const bool haveSocket = socketPath.size() < sizeof address.sun_path;
    if (haveSocket) {
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        // bind() creates the directory entry, and the entry stays after the descriptor is closed.
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ::close(sock);

    // The same tree is scanned with one, two and five workers, and the expectations don't depend
    // on the number.
    for (const int workers : {1, 2, 5}) {
        ScanOptions options;
        options.workers = workers;
        const ScanResult result = scan(root, options);
        const ScanTree& tree = *result.tree;
        // Sizes are compared with a separate count of the same folder because allocated sizes
        // depend on the file system's block handling and can't be written down as constants.
        const test::Totals expected = totalsOf(root);
        EXPECT_TRUE(result.issues.empty());
        EXPECT_EQ(result.files, 5); // both links of the hard-linked file
        // These are the root, a, b, b/sub and the oddly named folder. The symbolic links, the pipe
        // and the socket count neither as files nor as directories.
        EXPECT_EQ(result.directories, 5);
        EXPECT_EQ(result.files, expected.files);
        EXPECT_EQ(result.directories, expected.folders);
        EXPECT_EQ(tree[0].fileCount, 5u);
        EXPECT_EQ(tree[0].logicalSize, expected.logical);
        EXPECT_EQ(tree[0].allocatedSize, expected.allocated);

        // The hard-linked file: both flagged, exactly one counted as the duplicate.
        const ScanNode first = node(result, root + "/a/data");
        const ScanNode second = node(result, root + "/b/data-link");
        EXPECT_TRUE(first.flags.contains(NodeFlags::hardLinked));
        EXPECT_TRUE(second.flags.contains(NodeFlags::hardLinked));
        // Which of the two links is met first may vary with the order of the walk, so the test
        // asks for exactly one duplicate without saying which.
        EXPECT_NE(first.flags.contains(NodeFlags::hardLinkDuplicate),
                  second.flags.contains(NodeFlags::hardLinkDuplicate));
        // Folder a has one file and b has two, data-link and sub/deep.txt. The duplicate therefore
        // still counts as a file; it is its size that isn't added again.
        EXPECT_EQ(node(result, root + "/a").fileCount + node(result, root + "/b").fileCount, 3u);

        // Links are entries, never followed.
        EXPECT_EQ(node(result, root + "/to-outside").flags, NodeFlags(NodeFlags::symlink));
        EXPECT_FALSE(tree.index(root + "/to-outside/secret").has_value());
        EXPECT_EQ(node(result, root + "/broken").flags, NodeFlags(NodeFlags::symlink));
        EXPECT_EQ(node(result, root + "/fifo").flags, NodeFlags(NodeFlags::special));
        if (haveSocket) {
            EXPECT_EQ(node(result, root + "/socket").flags, NodeFlags(NodeFlags::special));
        }

        // Names stay byte-exact in paths.
        const auto oddIndex = tree.index(root + "/" + odd);
        ASSERT_TRUE(oddIndex.has_value());
        EXPECT_EQ(tree.path(*oddIndex), root + "/" + odd);
        EXPECT_EQ(node(result, root + "/" + odd + "/inner").fileCount, 1u);

        // The logical size is the full 4194304 bytes, while the allocated size covers just the
        // storage behind the one written byte.
        const ScanNode sparse = node(result, root + "/sparse");
        EXPECT_EQ(sparse.logicalSize, 1 << 22);
        EXPECT_LT(sparse.allocatedSize, sparse.logicalSize);
    }
}

// The running byte counter must agree with the finished tree: two files are reported, but the
// shared storage is added once in both places.
TEST_F(FileScannerTest, HardLinkedFilesAreCountedOnceInProgress) {
    dir.writeFile("x/one", std::string(10000, '1'));
    ASSERT_EQ(::link((dir / "x/one").c_str(), (dir / "x/two").c_str()), 0);
    FileScanner scanner(dir / "x");
    const ScanResult result = scanner.run();
    EXPECT_EQ(scanner.progress().files, 2);
    EXPECT_EQ(scanner.progress().allocatedBytes, (*result.tree)[0].allocatedSize);
}

TEST_F(FileScannerTest, RecognisesPackagesByFolderName) {
    struct Case {
        const char* name;
        bool folder;
        bool package;
    };
    // The rows show that letter case is ignored, that a bare ".app" qualifies, and that the final
    // extension decides, so "Thing.app.old" doesn't. A regular file with a package extension is
    // not a package.
    const Case cases[] = {
        {"Thing.APP", true, true},
        {".app", true, true},
        {"Thing.app.old", true, false},
        {"Kit.framework", true, true},
        {"Library.photoslibrary", true, true},
        {"plain", true, false},
        {"x.app", false, false},
        {"notes.txt", true, false},
    };
    for (const auto& c : cases) {
        if (c.folder) {
            dir.makeDir(std::string("pkgs/") + c.name);
        } else {
            dir.writeFile(std::string("pkgs/") + c.name);
        }
    }
    const ScanResult result = scan(dir / "pkgs");
    for (const auto& c : cases) {
        EXPECT_EQ(node(result, dir / ("pkgs/" + std::string(c.name))).flags.contains(NodeFlags::package),
                  c.package)
            << c.name;
    }
}

// The excluded folder keeps its own node, marked skipped and without children. Its file is missing
// from the total, which leaves just keep/file.
TEST_F(FileScannerTest, ExcludedFoldersAreListedButNotEntered) {
    dir.writeFile("root/keep/file", "k");
    dir.writeFile("root/skip/file", "s");
    ScanOptions options;
    options.excludedPaths = {dir / "root/skip"};
    const ScanResult result = scan(dir / "root", options);
    const ScanNode skipped = node(result, dir / "root/skip");
    EXPECT_TRUE(skipped.flags.contains(NodeFlags::skipped));
    EXPECT_EQ(skipped.childCount, 0);
    EXPECT_EQ(result.files, 1);
}

TEST_F(FileScannerTest, ScansBelowThePathLimit) {
    const std::string root = dir.makeDir("deep");
    std::string relative;
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The tree is built through directory descriptors because a path this long can't be passed to
    // mkdir() or open(). Each round adds 251 bytes, so with a PATH_MAX of 4096 the loop stops
    // after 19 folders, at 4769 bytes. The 250-byte name stays under the usual 255-byte limit for
    // one component.
    while (relative.size() < PATH_MAX + 500) {
        const std::string name(250, 'p');
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        relative += "/" + name;
    }
    const int file = ::openat(fd, "bottom", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_EQ(::write(file, "end", 3), 3);
    ::close(file);
    ::close(fd);

    const ScanResult result = scan(root);
    EXPECT_TRUE(result.issues.empty());
    EXPECT_EQ(result.files, 1);
    // The lookup works on the stored names, so it succeeds for a path that the system itself would
    // refuse as one string.
    EXPECT_EQ(node(result, root + relative + "/bottom").logicalSize, 3);
    EXPECT_EQ((*result.tree)[0].logicalSize, 3);
}

TEST_F(FileScannerTest, AFolderSwappedForALinkIsReportedVanishedAndNotFollowed) {
    dir.writeFile("root/victim/own", "o");
    dir.writeFile("outside/secret", "s");
    const std::string victim = dir / "root/victim";
    ScanSeams seams;
    // The hook runs after the walk has taken the folder but before it opens it, which is the
    // moment when a path can come to mean something else.
    seams.folderTaken = [&](const std::string& path) {
        if (path != victim) return;
        // The folder moves outside the scanned root, so neither its own file nor the one behind
        // the link may be counted. That is why zero files are expected below.
        ASSERT_EQ(::rename(victim.c_str(), (dir / "moved").c_str()), 0);
        ASSERT_EQ(::symlink((dir / "outside").c_str(), victim.c_str()), 0);
    };
    const ScanResult result = scan(dir / "root", {}, seams);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].path, victim);
    EXPECT_EQ(result.issues[0].kind, ScanIssue::Kind::vanished);
    EXPECT_EQ(node(result, victim).childCount, 0);
    EXPECT_EQ(result.files, 0);
}

TEST_F(FileScannerTest, AFolderThatCannotBeOpenedBecomesAnIssue) {
    struct Case {
        int error;
        ScanIssue::Kind kind;
        bool unreadable;
    };
    // The error number decides the kind of issue. The two permission errors also mark the node
    // unreadable; the others leave that flag clear.
    const Case cases[] = {
        {EACCES, ScanIssue::Kind::permissionDenied, true},
        {EPERM, ScanIssue::Kind::permissionDenied, true},
        {ENOENT, ScanIssue::Kind::vanished, false},
        {ENAMETOOLONG, ScanIssue::Kind::pathTooLong, false},
        {EIO, ScanIssue::Kind::ioError, false},
    };
    dir.writeFile("root/private/hidden", "h");
    dir.writeFile("root/open/visible", "v");
    const std::string refused = dir / "root/private";
    for (const auto& c : cases) {
        ScanSeams seams;
        // Returning 0 lets the real open go ahead, so just the one folder fails.
        seams.openFault = [&](const std::string& path) { return path == refused ? c.error : 0; };
        const ScanResult result = scan(dir / "root", {}, seams);
        ASSERT_EQ(result.issues.size(), 1u) << c.error;
        EXPECT_EQ(result.issues[0], (ScanIssue{refused, c.kind, c.error}));
        const ScanNode folder = node(result, refused);
        EXPECT_EQ(folder.flags.contains(NodeFlags::unreadable), c.unreadable) << c.error;
        EXPECT_EQ(folder.childCount, 0);
        // The file in the neighbouring folder is still found: one failing folder doesn't end the
        // scan.
        EXPECT_EQ(result.files, 1);
    }
}

// Reads like the real call, but ends the folder named `failing` with EIO after its entries.
DirectoryReader::Function failingAfterEntries(std::string failing) {
    return [failing](int fd, bool extended, DirectoryBatch& batch) {
        // The real read comes first so that the batch is filled before the error is substituted.
        // The caller thus receives entries and EIO from the same call.
        const int error = DirectoryReader::read(fd, extended, batch);
        // readlink() doesn't terminate its result. The zeroed buffer, offered one byte short,
        // guarantees the final null.
        char target[PATH_MAX] = {};
        // The reader is handed just a descriptor, so the folder is identified through its /proc
        // link. The kernel reports the resolved absolute path there, and `failing` has to be
        // spelled the same way to match.
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (error == 0 && ::readlink(link.c_str(), target, sizeof target - 1) > 0 && failing == target)
            return EIO;
        return error;
    };
}

TEST_F(FileScannerTest, AFolderFailingPartWayKeepsWhatWasRead) {
    dir.writeFile("root/flaky/one", "1");
    dir.writeFile("root/flaky/two", "2");
    ScanSeams seams;
    seams.readEntries = failingAfterEntries(dir / "root/flaky");
    const ScanResult result = scan(dir / "root", {}, seams);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0], (ScanIssue{dir / "root/flaky", ScanIssue::Kind::ioError, EIO}));
    // Entries delivered along with the error are kept and counted, and the failure adds one issue
    // for the folder itself.
    EXPECT_EQ(node(result, dir / "root/flaky").childCount, 2);
    EXPECT_EQ(result.files, 2);
}

TEST_F(FileScannerTest, AnEntryErrorUnderSlashHasOneLeadingSlash) {
    // The reading is faked: "/" is opened for real, but only this one entry is "read".
    RawEntry ghost;
    // The error belongs to the entry, not to reading the folder, so the issue must name the
    // entry's path.
    ghost.error = EACCES;
    ghost.objType = RawEntry::typeDirectory;
    ghost.fileID = 12345;
    struct stat slash {};
    ASSERT_EQ(::stat("/", &slash), 0);
    // The entry is given the device of "/" so that it appears to lie on the same file system.
    // Major and minor are packed into one number: 8 and 1 give 8388609.
    ghost.device = static_cast<int32_t>((major(slash.st_dev) << 20) | minor(slash.st_dev));
    ScanSeams seams;
    seams.readEntries = test::fakeReader({{"ghost", ghost}});
    ScanOptions options;
    options.workers = 1;
    const ScanResult result = scan("/", options, seams);
    ASSERT_EQ(result.issues.size(), 1u);
    // Joining the root and the name with a plain slash would give "//ghost".
    EXPECT_EQ(result.issues[0], (ScanIssue{"/ghost", ScanIssue::Kind::permissionDenied, EACCES}));
    EXPECT_EQ(result.tree->count(), 2);
    EXPECT_EQ((*result.tree)[1].flags, NodeFlags(NodeFlags::directory)); // stored, not entered
    EXPECT_EQ(result.tree->path(1), "/ghost");
    // The entry counts as a directory although it was not entered.
    EXPECT_EQ(result.directories, 2);
}

// Three nodes for the root and its folders plus ten for small make 13, which fits in 64. The
// hundred files of big don't fit whichever folder is committed first, so the outcome is the same
// for one worker and for three. The folder is refused as a whole, not filled up to the limit.
TEST_F(FileScannerTest, AFolderBeyondTheTreeLimitsKeepsNoChildren) {
    for (int i = 0; i < 100; ++i) dir.writeFile("root/big/f" + std::to_string(i));
    for (int i = 0; i < 10; ++i) dir.writeFile("root/small/f" + std::to_string(i));
    ScanSeams seams;
    seams.nodeReservation = 64; // room for the root, its two folders and the small one's files
    for (const int workers : {1, 3}) {
        ScanOptions options;
        options.workers = workers;
        const ScanResult result = scan(dir / "root", options, seams);
        ASSERT_EQ(result.issues.size(), 1u);
        EXPECT_EQ(result.issues[0], (ScanIssue{dir / "root/big", ScanIssue::Kind::ioError, EOVERFLOW}));
        EXPECT_EQ(node(result, dir / "root/big").childCount, 0);
        EXPECT_EQ(node(result, dir / "root/small").childCount, 10);
        EXPECT_EQ((*result.tree)[0].fileCount, 10u);
    }
}

TEST_F(FileScannerTest, PrivateSizesAreMeasuredOnlyWhereTheFileSystemTells) {
    struct statfs fs {};
    ASSERT_EQ(::statfs(dir.path().c_str(), &fs), 0);
    // These two file systems can share blocks between files, so the expectation that nothing is
    // measured doesn't apply to them.
    if (fs.f_type == BTRFS_SUPER_MAGIC || fs.f_type == XFS_SUPER_MAGIC)
        GTEST_SKIP() << "blocks can be shared here";
    dir.writeFile("root/a", "aaaa");
    dir.writeFile("root/sub/b", "bbbb");
    // Asking for the measurement makes no difference here: either way the result says it was not
    // measured, private sizes stay at -1 and no clone IDs are stored.
    for (const bool measure : {true, false}) {
        ScanOptions options;
        options.measureSharing = measure;
        const ScanResult result = scan(dir / "root", options);
        EXPECT_FALSE(result.sharingMeasured);
        EXPECT_EQ(node(result, dir / "root/a").privateSize, -1);
        EXPECT_EQ(node(result, dir / "root/sub/b").privateSize, -1);
        EXPECT_TRUE(result.tree->cloneIDs().empty());
    }
}

TEST_F(FileScannerTest, ThreadCountFollowsTheOptions) {
    struct Case {
        int workers;
        int low;
        int high;
    };
    // A positive number is taken as given. Zero or a negative number leaves the choice to the
    // scanner, and the test accepts one to three threads because that choice needn't be the same
    // everywhere.
    for (const Case c : {Case{5, 5, 5}, Case{1, 1, 1}, Case{0, 1, 3}, Case{-2, 1, 3}}) {
        ScanOptions options;
        options.workers = c.workers;
        const int threads = FileScanner(dir.path(), options).threadCount();
        EXPECT_GE(threads, c.low) << c.workers;
        EXPECT_LE(threads, c.high) << c.workers;
    }
}

} // namespace
} // namespace pelx
