// The handle table under every GDI, USER and kernel object: values rise and wrap without
// reusing a live one, removed objects are gone for good, and misuse is counted.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/handle_table.h"

namespace {

using Table = win16::HandleTable<int>;

std::vector<uint16_t> Handles(const Table& t) {
    std::vector<uint16_t> out;
    t.ForEach([&](uint16_t h, const int&) { out.push_back(h); });
    return out;
}

TEST(HandleTable, ValuesRiseWrapAroundAndSkipLiveOnes) {
    Table t(0xFFF0, 1);
    std::vector<uint16_t> made;
    for (int i = 0; i < 16; ++i) made.push_back(t.Add(std::make_unique<int>(i)));
    EXPECT_EQ(made.front(), 0xFFF0);
    EXPECT_EQ(made.back(), 0xFFFF);
    EXPECT_EQ(Handles(t), made);  // in rising order
    t.Remove(0xFFF3);
    EXPECT_EQ(t.Add(std::make_unique<int>(99)), 0xFFF3);  // after the wrap, the one free value
    EXPECT_EQ(*t.Get(0xFFF3), 99);
    EXPECT_EQ(*t.Get(0xFFF4), 4);
}

TEST(HandleTable, RemovedObjectsAreGoneAcrossPagesAndMisuseIsCounted) {
    Table t(1, 2);  // odd values only, as tables that share a value space use
    std::vector<uint16_t> made;
    for (int i = 0; i < 600; ++i) made.push_back(t.Add(std::make_unique<int>(i)));
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(made[i], 1 + 2 * i);
        ASSERT_EQ(*t.Get(made[i]), i);
    }
    for (uint16_t h : made) ASSERT_NE(t.Remove(h), nullptr);
    EXPECT_EQ(t.Size(), 0u);
    EXPECT_TRUE(Handles(t).empty());
    EXPECT_EQ(t.Get(made[300]), nullptr);   // a stale use: counted
    EXPECT_EQ(t.Peek(made[301]), nullptr);  // a check: not counted
    EXPECT_EQ(t.Remove(made[0]), nullptr);  // a double free: counted
    EXPECT_EQ(t.Get(2), nullptr);           // never handed out
    uint16_t next = t.Add(std::make_unique<int>(7));
    EXPECT_EQ(next, 1 + 2 * 600);  // values go on rising rather than reusing freed ones at once
    win16::HandleCounts c = t.Counts();
    EXPECT_EQ(c.live, 1);
    EXPECT_EQ(c.created, 601);
    EXPECT_EQ(c.freed, 600);
    EXPECT_EQ(c.staleUses, 2);
    EXPECT_EQ(c.doubleFrees, 1);
}

}  // namespace
