// The Wayland pointer's travel: motion in screen pixels, as the seat measures it between two
// positions on a surface (in wl_fixed steps of 1/256 pixel), and the whole pixels it reports to
// USER. Slow motion must add up rather than be lost, leftward motion must reach the next pixel
// as soon as it leaves the cursor's own, and a cursor put on a pixel starts with no fraction.
#include <gtest/gtest.h>

#ifdef WIN16_HAVE_WAYLAND
#include <optional>
#include <string>
#include <vector>

#include "display/wayland_seat.h"

namespace win16::display {
namespace {

struct Step {
    double dx, dy;
    int repeat = 1;  // the same motion this many times
};

struct Case {
    std::string name;
    std::optional<std::pair<double, double>> placed;  // a first enter's place; else a whole pixel
    std::vector<Step> steps;
    // What each step reported, in order: the whole pixels of each report (one per motion that
    // reached one), and their sum.
    std::vector<std::pair<int, int>> reports;
};

TEST(WaylandPointerTravel, ReportsWholePixelsAndKeepsTheFraction) {
    constexpr double kFixed = 1.0 / 256;  // wl_fixed_t's step
    const std::vector<Case> cases = {
        {"whole pixels pass straight on", {}, {{1, 0}, {0, -2}, {-3, 4}}, {{1, 0}, {0, -2}, {-3, 4}}},
        {"quarter pixels add up to one every fourth", {}, {{0.25, 0, 8}}, {{1, 0}, {1, 0}}},
        {"the smallest motion, 3 pixels of it, loses nothing", {}, {{kFixed, kFixed, 768}}, {{1, 1}, {1, 1}, {1, 1}}},
        {"leftward motion leaves the pixel at once", {}, {{-0.25, 0}, {-0.25, 0, 3}, {-0.25, 0}}, {{-1, 0}, {-1, 0}}},
        {"a motion back within the pixel reports nothing", {}, {{0.5, 0.5}, {-0.25, -0.25}, {0.25, 0.25}}, {}},
        {"an enter's fraction counts", std::pair{10.75, 3.5}, {{0.25, 0.25}, {0, 0.25}}, {{1, 0}, {0, 1}}},
        {"an enter's fraction counts leftward too", std::pair{10.75, 3.5}, {{-0.75, -0.5}, {-0.25, -0.25}}, {{-1, -1}}},
        {"large and fractional together", {}, {{2.5, -1.5}, {0.5, 0.5}}, {{2, -2}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerTravel travel;
        if (c.placed) travel.PlacedAt(c.placed->first, c.placed->second);
        std::vector<std::pair<int, int>> reports;
        for (const Step& step : c.steps)
            for (int i = 0; i < step.repeat; ++i) {
                int x = 99, y = 99;
                if (travel.Move(step.dx, step.dy, x, y)) reports.emplace_back(x, y);
                else EXPECT_TRUE(x == 0 && y == 0) << "no travel reported as " << x << ", " << y;
            }
        EXPECT_EQ(reports, c.reports);
    }
}

// A cursor the program put on a pixel (or that USER started on one) starts with no fraction: the
// pointer's earlier slow motion does not carry over to it.
TEST(WaylandPointerTravel, AWholePixelDropsTheFraction) {
    struct WholeCase {
        const char* name;
        double before, after;  // motion before the cursor is put on a pixel, and after
        int reported;          // the whole pixels the motion after reports
    };
    const WholeCase cases[] = {
        {"three quarters then a half: no pixel", 0.75, 0.5, 0},
        {"three quarters then minus a quarter: the pixel before", 0.75, -0.25, -1},
        {"none then a whole pixel", 0, 1, 1},
    };
    for (const WholeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerTravel travel;
        int x = 0, y = 0;
        travel.Move(c.before, c.before, x, y);
        travel.Whole();
        x = y = 99;
        const bool moved = travel.Move(c.after, c.after, x, y);
        EXPECT_EQ(moved, c.reported != 0);
        EXPECT_EQ(x, c.reported);
        EXPECT_EQ(y, c.reported);
    }
}

}  // namespace
}  // namespace win16::display
#else
TEST(WaylandPointerTravel, NeedsTheWaylandDisplay) { GTEST_SKIP() << "built without the Wayland display"; }
#endif
