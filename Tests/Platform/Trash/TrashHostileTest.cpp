// The Trash against hostile trees and foreign .trashinfo files: links swapped in at each step,
// odd names, and info files written by other tools.
#include "Platform/Trash/Trash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/Files/SmallFile.h"
#include "Platform/Trash/TrashInfo.h"
#include "Support/DroppedPrivileges.h"
#include "Support/FileChecks.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::contentsOf;
using test::exists;
using test::identity;
using test::TempDir;

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

/// The number of entries in a folder, "." and ".." not counted; -1 when it cannot be listed.
long entryCount(const std::string& path) {
    DIR* folder = ::opendir(path.c_str());
    if (!folder) return -1;
    long count = 0;
    while (const dirent* entry = ::readdir(folder))
        if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..") ++count;
    ::closedir(folder);
    return count;
}

bool isEmptyFolder(const std::string& path) { return entryCount(path) == 0; }

class TrashHostileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string homeTrash = dir / "data/Trash";
    Trash trash{homeTrash, {}};
    std::string outside = dir.makeDir("outside");

    std::string moved(const Trash& into, const std::string& path) {
        const Trash::Move move = into.moveToTrash(path, identity(path));
        EXPECT_FALSE(move.error) << (move.error ? move.error->description() : "");
        return move.location.value_or("");
    }
    std::string moved(const std::string& path) { return moved(trash, path); }

    static std::string infoOf(const std::string& location) {
        const std::string files = location.substr(0, location.rfind('/'));
        return files.substr(0, files.rfind('/')) + "/info" + location.substr(location.rfind('/')) +
               ".trashinfo";
    }
};

// Odd names go in and come back byte for byte; none can forge a line of its info file or lose
// its slot when shortened.
TEST_F(TrashHostileTest, OddNamesRoundTripAndCannotForgeTheirInfoFile) {
    const std::string names[] = {
        "line\nbreak",
        "evil\nPath=" + outside + "/victim",
        "carriage\rreturn",
        "%41%2F%00percent",
        " spaced = name ",
        "[Trash Info]",
        std::string("latin1-\xE9t\xE9"),
        std::string("\xFF\xFE"),
        std::string(250, '\x80'),                           // not UTF-8: only continuation bytes
        std::string(251, '\xA9') + ".txt",                  // the same, with an extension
        std::string(255, 'z'),                              // the longest name there is
        std::string(200, 'y') + "." + std::string(54, 'e'), // an "extension" too long to keep
    };
    writeText(outside + "/victim", "precious");
    int n = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(n);
        const std::string item = dir.writeFile("odd" + std::to_string(n++) + "/" + name, "payload");
        const std::string location = moved(item);
        ASSERT_FALSE(location.empty());
        const std::string slot = location.substr(location.rfind('/') + 1);
        EXPECT_FALSE(slot.empty());
        EXPECT_LE(slot.size() + 10, 255u);
        const std::optional<std::string> text = readSmallFileAt(AT_FDCWD, infoOf(location), 65536);
        ASSERT_TRUE(text);
        EXPECT_EQ(TrashInfo::pathValue(*text), item);
        EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 3);
        EXPECT_EQ(Trash::putBack(location, item).status, Trash::PutBackStatus::restored);
        EXPECT_EQ(contentsOf(item), "payload");
        EXPECT_FALSE(exists(location));
    }
    EXPECT_EQ(contentsOf(outside + "/victim"), "precious");
}

// A .trashinfo rewritten by another tool only ever restores to the exact recorded path.
TEST_F(TrashHostileTest, AForeignInfoFileNeverRedirectsAPutBack) {
    const std::string uid = std::to_string(::getuid());
    const std::string top = dir.makeDir("volume");
    dir.makeDir("volume/.Trash-" + uid);
    const Trash volume(std::string("/proc/nonexistent/Trash"), {top});
    struct Case {
        const char* name;
        std::string info;   ///< the info file's new text; "@" stands for the item's relative Path
        std::string record; ///< the path asked for; empty for the item's own path
        bool restores;
    };
    const std::string huge = "[Trash Info]\nPath=@\n" + std::string(70000, '#') + "\n";
    const Case cases[] = {
        {"unchanged", "[Trash Info]\nPath=@\nDeletionDate=2024-01-01T00:00:00\n", "", true},
        {"every byte escaped", "[Trash Info]\nPath=%@\n", "", true},
        {"CRLF and spaces", "[Trash Info]\r\n  Path = @ \r\n", "", true},
        {"absolute, elsewhere, own record", "[Trash Info]\nPath=" + outside + "/item\n", "", false},
        {"parent reference", "[Trash Info]\nPath=../outside/item\n", top + "/../outside/item", false},
        {"dot step", "[Trash Info]\nPath=./@\n", "", false},
        {"slash escaped to reach outside", "[Trash Info]\nPath=%2E%2E%2Foutside%2Fitem\n",
         top + "/../outside/item", false},
        {"NUL inside", "[Trash Info]\nPath=@%00x\n", "", false},
        {"missing Path", "[Trash Info]\nDeletionDate=2024-01-01T00:00:00\n", "", false},
        {"Path in another group", "[Other]\nPath=@\n", "", false},
        {"no group", "Path=@\n", "", false},
        {"bad escape", "[Trash Info]\nPath=@%G1\n", "", false},
        {"cut escape", "[Trash Info]\nPath=@%2\n", "", false},
        {"empty Path", "[Trash Info]\nPath=\n", top, false},
        {"far too large", huge, "", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string relative = "d" + std::to_string(n++) + "/item";
        const std::string item = dir.writeFile("volume/" + relative, "payload");
        const std::string location = moved(volume, item);
        ASSERT_EQ(location.rfind(top + "/.Trash-" + uid + "/files/", 0), 0u);
        std::string text = c.info;
        if (const size_t at = text.find("%@"); at != std::string::npos) {
            std::string escaped;
            for (const unsigned char ch : relative) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", ch);
                escaped += hex;
            }
            text.replace(at, 2, escaped);
        } else if (const size_t plain = text.find('@'); plain != std::string::npos) {
            text.replace(plain, 1, relative);
        }
        writeText(infoOf(location), text);
        ASSERT_EQ(::unlink(item.c_str()), -1); // the item is in the Trash
        const std::string record = c.record.empty() ? item : c.record;

        const Trash::PutBack result = Trash::putBack(location, record);
        if (c.restores) {
            EXPECT_EQ(result.status, Trash::PutBackStatus::restored);
            EXPECT_EQ(contentsOf(item), "payload");
        } else {
            EXPECT_EQ(result.status, Trash::PutBackStatus::notInTrash);
            EXPECT_EQ(contentsOf(location), "payload");
            EXPECT_FALSE(exists(item));
        }
        EXPECT_TRUE(isEmptyFolder(outside)) << "something reached " << outside;
    }
}

// The folder an item is put back into may have been swapped for a link since it was trashed: the
// item must not land where the link points.
TEST_F(TrashHostileTest, PutBackNeverFollowsAParentSwappedForALink) {
    struct Case {
        const char* name;
        std::string parentLink; ///< relative to the test folder: made a link to `outside`
    };
    const Case cases[] = {
        {"the parent", "swap/parent"},
        {"a dangling parent", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::removeTree(dir / "swap");
        const std::string item = dir.writeFile("swap/parent/item", "payload");
        const std::string location = moved(item);
        test::removeTree(dir / "swap/parent");
        const std::string target = c.parentLink.empty() ? dir / "nowhere" : outside;
        ASSERT_EQ(::symlink(target.c_str(), (dir / "swap/parent").c_str()), 0);

        const Trash::PutBack result = Trash::putBack(location, item);
        EXPECT_EQ(result.status, Trash::PutBackStatus::failed);
        EXPECT_EQ(contentsOf(location), "payload");
        EXPECT_TRUE(exists(infoOf(location)));
        EXPECT_TRUE(isEmptyFolder(outside));
        EXPECT_FALSE(exists(dir / "nowhere"));
        ASSERT_EQ(::unlink((dir / "swap/parent").c_str()), 0);
        EXPECT_EQ(Trash::putBack(location, item).status, Trash::PutBackStatus::restored);
    }
}

// Each piece of the Trash swapped for a link to an outside folder: nothing is written, moved or
// removed there, and no move or removal is reported done when it was not.
TEST_F(TrashHostileTest, TrashPiecesSwappedForLinksAreNeverWrittenThrough) {
    const std::string victim = dir.writeFile("outside/victim.trashinfo", "precious");
    struct Case {
        const char* name;
        const char* piece; ///< inside the home trash
        bool moves;
    };
    const Case cases[] = {
        {"files/", "files", false},
        {"info/", "info", false},
        {"the info slot", "info/victim.trashinfo", true},
        {"the files slot", "files/victim", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::removeTree(homeTrash);
        dir.makeDir("data/Trash/files");
        dir.makeDir("data/Trash/info");
        const std::string piece = homeTrash + "/" + c.piece;
        test::removeTree(piece);
        ASSERT_EQ(::symlink((std::string(c.piece).find('/') == std::string::npos ? outside : victim).c_str(),
                            piece.c_str()),
                  0);
        const std::string item = dir.writeFile("work/victim", "payload");
        const Trash::Move move = trash.moveToTrash(item, identity(item));
        EXPECT_EQ(move.error.has_value(), !c.moves);
        EXPECT_EQ(move.location.has_value(), c.moves);
        if (c.moves) {
            EXPECT_EQ(move.location, homeTrash + "/files/victim.2");
            EXPECT_EQ(contentsOf(*move.location), "payload");
        } else {
            EXPECT_EQ(contentsOf(item), "payload");
        }
        EXPECT_EQ(contentsOf(victim), "precious");
        EXPECT_EQ(entryCount(outside), 1);
        test::removeTree(dir / "work");
    }
}

TEST_F(TrashHostileTest, PermanentRemovalNeverReachesThroughASwappedPiece) {
    const std::string victim = dir.writeFile("outside/junk", "precious");
    writeText(outside + "/junk.trashinfo", "[Trash Info]\nPath=/x\n");
    struct Case {
        const char* name;
        std::function<std::string(const std::string& location)> swap; ///< gives the path to remove
        std::optional<TrashError::Kind> refusal;
    };
    const Case cases[] = {
        {"files/ a link",
         [&](const std::string&) {
             test::removeTree(homeTrash + "/files");
             EXPECT_EQ(::symlink(outside.c_str(), (homeTrash + "/files").c_str()), 0);
             return homeTrash + "/files/junk";
         },
         TrashError::Kind::notInTrash},
        {"the trash a link",
         [&](const std::string&) {
             test::removeTree(homeTrash);
             dir.makeDir("data/elsewhere/files");
             EXPECT_EQ(::symlink((dir / "data/elsewhere").c_str(), homeTrash.c_str()), 0);
             EXPECT_EQ(::symlink(victim.c_str(), (dir / "data/elsewhere/files/junk").c_str()), 0);
             return homeTrash + "/files/junk";
         },
         TrashError::Kind::notInTrash},
        {"the item a link to an outside folder",
         [&](const std::string& location) {
             test::removeTree(location);
             EXPECT_EQ(::symlink(outside.c_str(), location.c_str()), 0);
             return location;
         },
         std::nullopt},
        {"info/ a link beside a real item",
         [&](const std::string& location) {
             test::removeTree(homeTrash + "/info");
             EXPECT_EQ(::symlink(outside.c_str(), (homeTrash + "/info").c_str()), 0);
             return location;
         },
         std::nullopt},
        {"a step inside a link",
         [&](const std::string& location) {
             test::removeTree(location);
             EXPECT_EQ(::symlink(outside.c_str(), location.c_str()), 0);
             return location + "/junk";
         },
         TrashError::Kind::replaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::removeTree(dir / "data");
        const std::string location = moved(dir.writeFile("work/junk", "junk"));
        const std::string path = c.swap(location);
        struct stat status {};
        const FileIdentity expected =
            ::lstat(path.c_str(), &status) == 0 ? FileIdentity::of(status) : FileIdentity{};
        const std::optional<TrashError> error = trash.removePermanently(path, expected);
        EXPECT_EQ(error ? std::optional(error->kind) : std::nullopt, c.refusal);
        if (!c.refusal) {
            EXPECT_FALSE(exists(path));
        }
        EXPECT_EQ(contentsOf(victim), "precious");
        EXPECT_TRUE(exists(outside + "/junk.trashinfo"));
        EXPECT_EQ(entryCount(outside), 2);
    }
}

// A path holding a NUL byte names something else once it reaches the system (the text ends at the
// NUL): no entry point acts on it.
TEST_F(TrashHostileTest, APathWithANulByteIsNeverActedOn) {
    const std::string folder = dir.writeFile("nul/Documents/file", "kept");
    const std::string documents = dir / "nul/Documents";
    const std::string trashed = moved(dir.writeFile("nul/junk", "junk"));
    const std::string withNul[] = {documents + std::string(1, '\0'), documents + std::string("\0/x", 3),
                                   std::string(documents).insert(documents.size() - 3, 1, '\0')};
    for (const std::string& path : withNul) {
        const Trash::Move move = trash.moveToTrash(path, identity(documents));
        ASSERT_TRUE(move.error);
        EXPECT_FALSE(move.location);
    }
    EXPECT_EQ(contentsOf(folder), "kept");

    const std::string inTrash[] = {trashed + std::string(1, '\0'), trashed + std::string("\0/x", 3)};
    for (const std::string& path : inTrash) {
        const std::optional<TrashError> error = trash.removePermanently(path, identity(trashed));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, TrashError::Kind::notInTrash);
    }
    EXPECT_EQ(contentsOf(trashed), "junk");

    // The recorded path and the slot alike.
    const std::string item = dir / "nul/junk";
    EXPECT_EQ(Trash::putBack(trashed + std::string(1, '\0'), item).status, Trash::PutBackStatus::notInTrash);
    EXPECT_EQ(Trash::putBack(trashed, item + std::string(1, '\0')).status, Trash::PutBackStatus::notInTrash);
    EXPECT_FALSE(exists(item));
    EXPECT_EQ(Trash::putBack(trashed, item).status, Trash::PutBackStatus::restored);
}

// Items of one name trashed from many threads at once each get their own slot and info file.
TEST_F(TrashHostileTest, ConcurrentMovesOfOneNameNeverShareASlot) {
    constexpr int threads = 6, perThread = 15;
    std::vector<std::string> items;
    for (int i = 0; i < threads * perThread; ++i)
        items.push_back(dir.writeFile("many/" + std::to_string(i) + "/same.txt", std::to_string(i)));
    std::vector<FileIdentity> identities;
    for (const std::string& item : items) identities.push_back(identity(item));
    std::vector<Trash::Move> moves(items.size());
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = t * perThread; i < (t + 1) * perThread; ++i)
                moves[i] = trash.moveToTrash(items[i], identities[i]);
        });
    for (std::thread& worker : workers) worker.join();
    std::set<std::string> slots;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]);
        ASSERT_FALSE(moves[i].error) << moves[i].error->description();
        ASSERT_TRUE(moves[i].location);
        EXPECT_TRUE(slots.insert(*moves[i].location).second);
        EXPECT_EQ(contentsOf(*moves[i].location), std::to_string(i));
        const std::optional<std::string> text = readSmallFileAt(AT_FDCWD, infoOf(*moves[i].location), 65536);
        ASSERT_TRUE(text);
        EXPECT_EQ(TrashInfo::pathValue(*text), items[i]);
    }
    EXPECT_EQ(entryCount(homeTrash + "/files"), threads * perThread);
    EXPECT_EQ(entryCount(homeTrash + "/info"), threads * perThread);
}

/// Makes `levels` nested folders named "d" under `top`, one descriptor at a time (the path itself
/// would be far too long to name), with a file at the bottom.
void makeDeepTree(const std::string& top, int levels) {
    ASSERT_EQ(::mkdir(top.c_str(), 0700), 0);
    int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (int i = 0; i < levels; ++i) {
        ASSERT_EQ(::mkdirat(folder, "d", 0700), 0) << "level " << i;
        const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        ASSERT_GE(next, 0) << "level " << i;
        folder = next;
    }
    const int leaf = ::openat(folder, "leaf", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(leaf, 0);
    ::close(leaf);
    ::close(folder);
}

/// The removal of a tree of `levels` nested folders (and a file at the bottom) moved into `into`,
/// run in a child whose descriptor limit is 32; "" when it went without a trace.
std::string removedDeepTree(const Trash& into, const std::string& top, int levels) {
    makeDeepTree(top, levels);
    const Trash::Move move = into.moveToTrash(top, identity(top));
    if (!move.location) return "not moved";
    const std::string& location = *move.location;
    const std::string result = test::runInChild([&]() -> std::string {
        const rlimit few{32, 32};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return "setrlimit failed";
        const std::optional<TrashError> error = into.removePermanently(location, identity(location));
        if (error) return "failed: " + error->description() + " (" + error->operation + ")";
        return "";
    });
    const std::string files = location.substr(0, location.rfind('/'));
    if (!result.empty()) return result;
    if (exists(location)) return "the tree is still there";
    if (!isEmptyFolder(files) || !isEmptyFolder(files.substr(0, files.rfind('/')) + "/info"))
        return "the trash is not empty";
    return "";
}

// However deep the tree, its removal neither recurses nor needs a descriptor per level.
TEST_F(TrashHostileTest, ATreeFarDeeperThanTheDescriptorLimitIsRemoved) {
    EXPECT_EQ(removedDeepTree(trash, dir / "deep", 80), "");
    // 100,000 levels on a memory file system, where removing each folder costs little.
    if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm";
    char pattern[] = "/dev/shm/pelx-deep-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string memory = pattern;
    EXPECT_EQ(removedDeepTree(Trash(memory + "/Trash", {}), memory + "/deep", 100'000), "");
    test::removeTree(memory);
}

// Running out of descriptors halfway down a deep tree is a failure, never reported as done.
TEST_F(TrashHostileTest, RunningOutOfDescriptorsIsReportedAsFailed) {
    makeDeepTree(dir / "deep", 40);
    const std::string location = moved(dir / "deep");
    const std::string result = test::runInChild([&]() -> std::string {
        // Room for the trash's own folders and a few levels, not for all the levels kept open:
        // new descriptors take the lowest free numbers below the limit.
        rlim_t limit = 0;
        for (int free = 0; free < 6; ++limit)
            if (::fcntl(static_cast<int>(limit), F_GETFD) == -1) ++free;
        const rlimit few{limit, limit};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return "setrlimit failed";
        const std::optional<TrashError> error = trash.removePermanently(location, identity(location));
        if (!error) return "reported as removed";
        if (error->code != EMFILE) return "unexpected error " + error->description();
        if (!exists(location)) return "the top went although its contents stayed";
        return "";
    });
    EXPECT_EQ(result, "");
    EXPECT_TRUE(exists(infoOf(location)));
}

// A folder of another user inside one's trash cannot be emptied: the removal says so, leaves that
// folder as it was (its mode untouched) and keeps the info file of the item that stays.
TEST_F(TrashHostileTest, AnotherUsersFolderInsideTheTrashFailsAsDenied) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    dir.writeFile("mixed/own/file", "x");
    dir.writeFile("mixed/foreign/file", "y");
    const std::string location = moved(dir / "mixed");
    test::allowSearchUpTo(dir.path());
    test::giveToUnprivileged(dir.path());
    ASSERT_EQ(::chown((location + "/foreign").c_str(), 0, 0), 0);
    ASSERT_EQ(::chown((location + "/foreign/file").c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod((location + "/foreign").c_str(), 0755), 0);
    const Trash own(homeTrash, {}, test::unprivilegedUid());
    const FileIdentity checked = identity(location);
    const std::string result = test::runUnprivileged([&]() -> std::string {
        const std::optional<TrashError> error = own.removePermanently(location, checked);
        if (!error) return "reported as removed";
        if (error->kind != TrashError::Kind::permissionDenied) return "kind " + error->description();
        return "";
    });
    EXPECT_EQ(result, "");
    EXPECT_EQ(contentsOf(location + "/foreign/file"), "y");
    EXPECT_FALSE(exists(location + "/own"));
    struct stat status {};
    ASSERT_EQ(::lstat((location + "/foreign").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    EXPECT_TRUE(exists(homeTrash + "/info/mixed.trashinfo"));
}

// Entries removed by someone else while the tree goes are not failures, and never reported as
// ones; what is gone is gone.
TEST_F(TrashHostileTest, EntriesRemovedConcurrentlyDoNotFailTheRemoval) {
    const int count = 400;
    for (int i = 0; i < count; ++i)
        dir.writeFile("big/sub" + std::to_string(i % 8) + "/f" + std::to_string(i));
    const std::string location = moved(dir / "big");
    std::atomic<bool> started{false};
    std::thread other([&] {
        started = true;
        for (int i = count - 1; i >= 0; --i)
            (void)::unlink((location + "/sub" + std::to_string(i % 8) + "/f" + std::to_string(i)).c_str());
    });
    while (!started) std::this_thread::yield();
    const std::optional<TrashError> error = trash.removePermanently(location, identity(location));
    other.join();
    EXPECT_FALSE(error) << (error ? error->description() + " " + error->path : "");
    EXPECT_FALSE(exists(location));
}

} // namespace
} // namespace pelx
