// The stamps a session gives its history changes: the wall clock, but never at or before the
// newest stamp it knows of, and never past the largest time.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "Persistence/ChangeClock.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/HistoryWrite.h"

namespace pelx {
namespace {

const Date wall{std::chrono::seconds(1'800'000'000)};
constexpr Date::duration tick(1);

TEST(ChangeClockTest, AStampFollowsTheNewestKnownWhateverTheWallClock) {
    struct Case {
        const char* name;
        std::optional<Date> newest;
        Date stamped;
    };
    const Case cases[] = {
        {"nothing known", std::nullopt, wall},
        {"known earlier than the wall clock", wall - std::chrono::hours(2), wall},
        {"known at the wall clock", wall, wall + tick},
        {"known later (a clock that ran ahead)", wall + std::chrono::hours(2),
         wall + std::chrono::hours(2) + tick},
        {"known at the largest time", Date::max(), Date::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeClock clock([] { return wall; });
        clock.observe(c.newest);
        // An older stamp learned later changes nothing.
        clock.observe(wall - std::chrono::hours(3));
        const Date first = clock.stamp();
        EXPECT_EQ(first, c.stamped);
        // The wall clock stands still: each stamp still follows the one before, up to the end.
        EXPECT_EQ(clock.stamp(), first == Date::max() ? first : first + tick);
        EXPECT_EQ(clock.wallNow(), wall);
    }
}

// What a history holds as its newest stamp: the latest change time kept, or the erase mark when
// that is later; an erase lands after every change kept, also one stamped by a clock that ran
// ahead, so that a copy of it landing later stays erased.
TEST(ChangeClockTest, TheHistorysNewestStampHoldsItsChangesAndItsEraseMark) {
    HistoryStore store(std::nullopt);
    EXPECT_EQ(store.newestStamp(), std::nullopt);
    const Date ahead = wall + std::chrono::hours(2);
    ASSERT_TRUE(store.noteChange({HistoryStore::Subject::watched, {}, "/w"}, ahead));
    ASSERT_TRUE(store.noteChange({HistoryStore::Subject::watched, {}, "/v"}, wall));
    EXPECT_EQ(store.newestStamp(), std::optional(ahead));

    DeletionReport report;
    report.id = DeletionReport::newId();
    const HistoryWrite copy{HistoryWrite::Report{report}, ahead};
    ASSERT_TRUE(store.transaction([&] { return copy.apply(store); }));
    ASSERT_TRUE(store.eraseAll(wall));
    ASSERT_TRUE(store.erasedAt());
    EXPECT_GT(*store.erasedAt(), ahead);
    EXPECT_EQ(store.newestStamp(), store.erasedAt());
    ASSERT_TRUE(store.transaction([&] { return copy.apply(store); }));
    EXPECT_TRUE(store.operations(10).empty());
}

} // namespace
} // namespace pelx
