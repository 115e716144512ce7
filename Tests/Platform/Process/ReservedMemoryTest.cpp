#include "Platform/Process/ReservedMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pelx {
namespace {

// Sizes no other test reserves, so the ranges kept between tests of this program are only these.
constexpr size_t oddSize = (size_t{3} << 20) + 12'288;
constexpr size_t otherOddSize = (size_t{3} << 20) + 24'576;

TEST(ReservedMemoryTest, ALittleUsedRangeIsHandedToTheNextReservationOfItsSize) {
    void* base = nullptr;
    {
        ReservedMemory memory(oddSize);
        ASSERT_TRUE(memory.makeUsable(10'000));
        std::memcpy(memory.base(), "kept", 5);
        base = memory.base();
    }
    ReservedMemory other(otherOddSize);
    EXPECT_EQ(other.usable(), 0u) << "another size never gets it";
    ReservedMemory again(oddSize);
    ASSERT_EQ(again.base(), base);
    EXPECT_EQ(again.reserved(), oddSize);
    // Still usable as it was, without asking the system again.
    EXPECT_GE(again.usable(), 10'000u);
    EXPECT_STREQ(static_cast<const char*>(again.base()), "kept");
    EXPECT_TRUE(again.makeUsable(oddSize));
}

TEST(ReservedMemoryTest, AWellUsedRangeGoesBackToTheSystem) {
    {
        ReservedMemory memory(size_t{64} << 20);
        ASSERT_TRUE(memory.makeUsable(size_t{5} << 20));
    }
    const ReservedMemory again(size_t{64} << 20);
    EXPECT_NE(again.base(), nullptr);
    EXPECT_EQ(again.usable(), 0u);
}

TEST(ReservedMemoryTest, AMovedRangeIsKeptOnceOnly) {
    ReservedMemory first(oddSize);
    ASSERT_TRUE(first.makeUsable(1));
    void* const base = first.base();
    {
        ReservedMemory moved(std::move(first));
        EXPECT_EQ(first.base(), nullptr);
        EXPECT_EQ(moved.base(), base);
    }
    // Released once: the first reservation gets it, the second a range of its own.
    const ReservedMemory a(oddSize);
    const ReservedMemory b(oddSize);
    EXPECT_EQ(a.base(), base);
    EXPECT_NE(b.base(), base);
    EXPECT_EQ(b.usable(), 0u);
}

TEST(ReservedMemoryTest, TouchingLeavesTheContentsAsTheyAre) {
    ReservedMemory memory((size_t{5} << 20) + 28'672);
    ASSERT_TRUE(memory.makeUsable(size_t{1} << 20));
    auto* bytes = static_cast<char*>(memory.base());
    std::memcpy(bytes, "first page", 11);
    std::memcpy(bytes + 70'000, "later page", 11);
    memory.touch(0, size_t{1} << 20);
    memory.touch(69'999, 3); // not on a page boundary
    EXPECT_STREQ(bytes, "first page");
    EXPECT_STREQ(bytes + 70'000, "later page");
}

} // namespace
} // namespace pelx
