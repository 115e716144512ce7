/*
 * Checks that concurrent writers to a history lose no rows, in three arrangements: two stores on
 * one file, two processes on one file, and several threads on one store. Each writer runs the same
 * loop under its own volume ID, so samples can be counted per writer, while reports are counted
 * together. The counts are taken only after every writer has been joined or waited for.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Persistence/HistoryStore.h"
#include "Persistence/UnixTime.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

constexpr int writes = 150;

/// Writes `writes` samples of its own volume and as many reports through `store`.
void writeMany(HistoryStore& store, const std::string& volumeID) {
    VolumeInfo volume;
    volume.path = "/media/" + volumeID;
    volume.uuid = volumeID;
    for (int i = 0; i < writes; ++i) {
        // The product is computed as int: the largest here is 149 * 2'000'000 = 298'000'000, but
        // an i above 1'073 would overflow.
        volume.available = i * 2'000'000;
        store.record(volume, *UnixTime::date(1'700'000'000 + i), 900);
        DeletionReport report;
        report.id = DeletionReport::newId();
        report.started = *UnixTime::date(1'700'000'000 + i);
        store.save(report);
    }
}

TEST(HistoryConcurrencyTest, TwoConnectionsWritingOneFileBothKeepTheirRows) {
    test::TempDir dir;
    const std::string path = dir / "history.sqlite";
    HistoryStore first(path), second(path);
    std::thread a([&] { writeMany(first, "A"); });
    std::thread b([&] { writeMany(second, "B"); });
    a.join();
    b.join();
    EXPECT_EQ(first.volumeSamples("A").size(), size_t(writes));
    EXPECT_EQ(first.volumeSamples("B").size(), size_t(writes));
    // The limit of 1'500 lies well above the 300 reports expected, so it cannot hide surplus rows.
    EXPECT_EQ(second.operations(10 * writes).size(), size_t(2 * writes));
}

TEST(HistoryConcurrencyTest, AnotherProcessWritingTheSameFileKeepsItsRows) {
    test::TempDir dir;
    const std::string path = dir / "history.sqlite";
    { HistoryStore created(path); }
    // Each process opens its own connection after the fork; a connection never crosses it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips destructors, so its inherited copy of dir is not
    // torn down while the parent still uses the directory.
    if (child == 0) {
        HistoryStore store(path);
        writeMany(store, "CHILD");
        ::_exit(0);
    }
    {
        HistoryStore store(path);
        writeMany(store, "PARENT");
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    HistoryStore store(path);
    EXPECT_EQ(store.volumeSamples("CHILD").size(), size_t(writes));
    EXPECT_EQ(store.volumeSamples("PARENT").size(), size_t(writes));
    EXPECT_EQ(store.operations(10 * writes).size(), size_t(2 * writes));
}

TEST(HistoryConcurrencyTest, ThreadsSharingOneStoreNeverInterleaveStatements) {
    HistoryStore store(std::nullopt);
    std::vector<std::thread> threads;
    for (const char* id : {"A", "B", "C"}) threads.emplace_back([&store, id] { writeMany(store, id); });
    // Reads run against the inserts; their results are dropped because the row count at that
    // moment depends on scheduling.
    threads.emplace_back([&store] {
        for (int i = 0; i < writes; ++i) (void)store.operations(20);
    });
    for (std::thread& thread : threads) thread.join();
    for (const char* id : {"A", "B", "C"}) EXPECT_EQ(store.volumeSamples(id).size(), size_t(writes));
    EXPECT_EQ(store.operations(10 * writes).size(), size_t(3 * writes));
}

} // namespace
} // namespace pelx
