// A killed move on a disk that nothing can recognise for certain: the start says so, rather than
// calling a disk that is mounted away. A real xfs disk, without udev's links.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>

#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/JournalEntries.h"
#include "Persistence/JournalRecovery.h"
#include "Platform/Files/BirthTime.h"
#include "Platform/Trash/Trash.h"
#include "Support/FileChecks.h"
#include "Support/LoopDisk.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// Noted, then gone from its place while nothing of the run is in its slot: on a disk with no UUID
// to tell it by, nothing says whether the disk there is the noted one.
TEST(JournalUnrecognisedDiskTest, TheStartSaysADiskWithoutUuidCannotBeRecognised) {
    const test::TempDir dir;
    const std::string disk = dir.makeDir("disk");
    const test::LoopDisk xfs({"mkfs.xfs", "-q", "-f"}, 300 << 20);
    test::PrivateMounts mounts;
    if (!xfs.unavailable().empty()) GTEST_SKIP() << xfs.unavailable();
    if (const auto why = mounts.mount(xfs.device().c_str(), disk, "xfs", 0)) GTEST_SKIP() << *why;
    const platform::PlaceResolver::Sources sources{.devDiskRoot = dir / "dev/disk"};
    const std::string history = dir / "history.sqlite";
    const std::string run = DeletionReport::newId();
    const std::string item = disk + "/a";
    std::ofstream(item) << "aaaa";
    {
        HistoryJournal journal(history);
        const DeletionReport sofar = test::runSoFar(run, 1);
        journal.recordCleanup(sofar);
        DeletionRecord pending;
        pending.path = item;
        pending.status = DeletionStatus::movedToTrash;
        pending.trashIdentity =
            TrashedFile{test::identity(item).inode, birthTimeAt(AT_FDCWD, item.c_str()), {}};
        const Trash trash(
            dir / "home/Trash", [&] { return std::vector<std::string>{disk}; }, ::getuid(), sources);
        (void)trash.moveToTrash(
            item, test::identity(item),
            [&](const std::string& location, const TrashVolume& volume, const std::string&) {
                pending.trashPath = location;
                (void)journal.noteMove(sofar, pending, volume);
                return false;
            });
    }
    std::filesystem::remove(item);
    HistoryStore store(history);
    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history, sources);
    const std::string trash = disk + "/.Trash-" + std::to_string(::getuid());
    EXPECT_EQ(outcome.waiting, (std::vector<JournalRecovery::WaitingTrash>{{trash, 1, true}}));
    const std::string message = JournalRecovery::waitingMessage(outcome.waiting);
    EXPECT_NE(message.find("cannot be recognised for certain"), std::string::npos) << message;
    EXPECT_EQ(message.find("away"), std::string::npos) << message;
}

} // namespace
} // namespace pelx
