// What changed between two presents: strips side by side become one rectangle, a change within
// another adds nothing, the list stays short, and every changed pixel stays covered.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/damage.h"

namespace win16::test {

using namespace win16::display;
namespace {

constexpr Size kScreen{640, 480};

bool Covers(const std::vector<Rect>& rects, int x, int y) {
    for (const Rect& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

long long Area(const std::vector<Rect>& rects) {
    long long a = 0;
    for (const Rect& r : rects) a += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
    return a;
}

TEST(Damage, StripsMergeIntoTheRectanglesTheyMake) {
    const struct {
        const char* what;
        std::vector<Rect> changes;
        std::vector<Rect> kept;
    } cases[] = {
        {"columns left to right", {{10, 0, 11, 480}, {11, 0, 12, 480}, {12, 0, 13, 480}}, {{10, 0, 13, 480}}},
        {"columns right to left", {{12, 0, 13, 480}, {11, 0, 12, 480}, {10, 0, 11, 480}}, {{10, 0, 13, 480}}},
        {"rows copied twice", {{0, 5, 640, 6}, {0, 5, 640, 6}, {0, 6, 640, 7}, {0, 6, 640, 7}}, {{0, 5, 640, 7}}},
        {"from both edges", {{0, 0, 1, 480}, {639, 0, 640, 480}, {1, 0, 2, 480}, {638, 0, 639, 480}},
         {{0, 0, 2, 480}, {638, 0, 640, 480}}},
        {"a change within a fill", {{0, 0, 640, 480}, {5, 5, 10, 10}}, {{0, 0, 640, 480}}},
        {"a fill over earlier changes", {{5, 5, 10, 10}, {100, 0, 101, 480}, {0, 0, 640, 480}}, {{0, 0, 640, 480}}},
        {"clipped to the screen", {{-5, -5, 3, 2}, {630, 470, 700, 500}}, {{0, 0, 3, 2}, {630, 470, 640, 480}}},
        {"nothing", {{5, 5, 5, 9}, {700, 0, 710, 10}}, {}},
    };
    for (const auto& c : cases) {
        Damage damage;
        for (const Rect& r : c.changes) damage.Add(r, kScreen);
        const std::vector<Rect>& kept = damage.Rects();
        ASSERT_EQ(kept.size(), c.kept.size()) << c.what;
        for (const Rect& want : c.kept) {
            bool found = false;
            for (const Rect& r : kept)
                found |= r.left == want.left && r.top == want.top && r.right == want.right && r.bottom == want.bottom;
            EXPECT_TRUE(found) << c.what << ": " << want.left << "," << want.top << " " << want.right << "," << want.bottom;
        }
    }
}

TEST(Damage, ScatteredChangesStayFewAndCoveredAndCheap) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        Damage damage(8);
        std::vector<Rect> changes;
        for (int i = 0; i < 40; ++i) {
            int x = static_cast<int>(random() % 600), y = static_cast<int>(random() % 440);
            changes.push_back({x, y, x + 1 + static_cast<int>(random() % 40), y + 1 + static_cast<int>(random() % 40)});
            damage.Add(changes.back(), kScreen);
        }
        ASSERT_LE(damage.Rects().size(), 8u);
        for (const Rect& r : changes)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) ASSERT_TRUE(Covers(damage.Rects(), x, y)) << round;
        EXPECT_LT(Area(damage.Rects()), static_cast<long long>(kScreen.width) * kScreen.height) << round;
    }
}

}  // namespace
}  // namespace win16::test
