// A cleanup whose journal stops taking lines (the disk is full): the run stops before its next
// item, says why, and the next start lands a record of every item that went to the Trash.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/JournalRecovery.h"
#include "Platform/Files/WholeWrite.h"
#include "SafeDeletion/DeletionEngine.h"
#include "SafeDeletion/SystemTrasher.h"
#include "StorageAccounting/Localizer.h"
#include "Support/FileChecks.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

TEST(JournalFullDiskTest, NothingMovesWithoutItsRecord) {
    struct Case {
        const char* name;
        int appendsTaken; ///< before the disk is full: a note and a record an item
        size_t moved;
    };
    const Case cases[] = {
        {"full at a record", 3, 2}, // the second item's record fails after it moved
        {"full at a note", 2, 1},   // the second item's note fails: it stays
    };
    for (const Case& c : cases) {
        const test::TempDir dir;
        const std::string home = dir.makeDir("home");
        const std::string history = dir / "data/history.sqlite";
        { const HistoryStore made(history); }
        std::vector<CleanupItem> items;
        for (int i = 0; i < 5; ++i) {
            CleanupItem item;
            item.path = dir.writeFile("home/cache/" + std::to_string(i), std::string(100 - i, 'x'));
            item.category = CleanupCategory::appCache;
            item.measurement = test::measured(item.path);
            items.push_back(item);
        }
        const CleanupPlan plan(items);
        DeletionReport report;
        {
            int appends = 0;
            HistoryJournal::Options options;
            options.write = [&](int fd, std::string_view bytes) {
                return ++appends > c.appendsTaken ? ENOSPC : writeWhole(fd, bytes);
            };
            const auto journal = std::make_shared<HistoryJournal>(history, options);
            DeletionEngine engine(SafetyPolicy(home), std::make_shared<SystemTrasher>(
                                                          dir / "data/Trash", std::vector<std::string>{}));
            engine.observe(HistoryJournal::forRun(journal));
            report = engine.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
        } // the session ends without landing its journal, as a killed one
        EXPECT_TRUE(report.cancelled) << c.name;
        EXPECT_EQ(report.count(DeletionStatus::movedToTrash), int64_t(c.moved)) << c.name;
        const std::string why = L("Stopped before this item: %@",
                                  L("The record of this session cannot be kept: %@.", std::strerror(ENOSPC)));
        std::set<std::string> moved;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!test::exists(items[i].path)) moved.insert(items[i].path);
            if (i >= c.moved) EXPECT_EQ(report.records[i].detail, why) << c.name << " " << i;
        }
        EXPECT_EQ(moved.size(), c.moved) << c.name;

        HistoryStore store(history);
        EXPECT_EQ(JournalRecovery::recover(store, history).journals, 1) << c.name;
        const std::vector<DeletionReport> landed = store.operations(10);
        ASSERT_EQ(landed.size(), size_t{1}) << c.name;
        std::set<std::string> recorded;
        for (const DeletionRecord& record : landed[0].restorable()) recorded.insert(record.path);
        EXPECT_EQ(recorded, moved) << c.name;
    }
}

} // namespace
} // namespace pelx
