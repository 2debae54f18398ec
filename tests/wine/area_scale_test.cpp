// The preview's downscale (win32/area_scale.h), on the host: whole source fitted to the whole
// target, each target pixel the area-weighted mean of what it covers, and a partial update giving
// what a full one gives.
#include "../../win32/area_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using win16::AreaScaler;

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

std::vector<uint32_t> ScaleAll(const std::vector<uint32_t>& source, int sw, int sh, int tw, int th) {
    AreaScaler scaler(sw, sh, tw, th);
    std::vector<uint32_t> target(static_cast<size_t>(tw) * th, 0xDEADBEEF);
    int l, t, r, b;
    scaler.Update(source.data(), sw, target.data(), tw, 0, 0, sw, sh, &l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, tw);
    EXPECT_EQ(b, th);
    return target;
}

struct Case {
    const char* what;
    int sw, sh, tw, th;
    std::vector<uint32_t> source;
    std::vector<uint32_t> expected;
};

TEST(AreaScale, MeansOfTheCoveredArea) {
    const uint32_t white = Rgb(255, 255, 255), black = 0, red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
    const Case cases[] = {
        {"2x2 to one: the mean of four", 2, 2, 1, 1, {white, black, black, black}, {Rgb(64, 64, 64)}},
        {"3 to 2: the middle pixel halved between both", 3, 1, 2, 1, {red, blue, red},
         {Rgb(170, 0, 85), Rgb(170, 0, 85)}},
        {"4 to 3: thirds and two-thirds", 4, 1, 3, 1, {Rgb(0, 0, 0), Rgb(90, 90, 90), Rgb(180, 180, 180), Rgb(255, 255, 255)},
         // target 0 covers 1 of p0 and 1/3 of p1: (0 * 3 + 90 * 1) / 4
         {Rgb(23, 23, 23), Rgb(135, 135, 135), Rgb(236, 236, 236)}},
        {"the same size: unchanged", 2, 1, 2, 1, {red, blue}, {red, blue}},
        {"one colour stays that colour", 5, 3, 2, 2, std::vector<uint32_t>(15, Rgb(12, 200, 77)),
         std::vector<uint32_t>(4, Rgb(12, 200, 77))},
        {"enlarged: each target pixel takes the one it lies in", 2, 1, 4, 1, {red, blue}, {red, red, blue, blue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScaleAll(c.source, c.sw, c.sh, c.tw, c.th), c.expected);
    }
}

// The screen of the Wine tests into the preview of the display settings: every update of a
// changed strip gives the pixels a whole update gives, and writes only where the strip reaches.
TEST(AreaScale, PartialUpdatesMatchAWholeOne) {
    const int sw = 640, sh = 480, tw = 152, th = 112;
    std::vector<uint32_t> before(static_cast<size_t>(sw) * sh), after;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            before[static_cast<size_t>(y) * sw + x] = Rgb((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255);
    after = before;
    // A column reveal's strip, one pixel wide, then a row.
    for (int y = 0; y < sh; ++y) after[static_cast<size_t>(y) * sw + 333] = Rgb(1, 2, 3);
    for (int x = 0; x < sw; ++x) after[static_cast<size_t>(101) * sw + x] = Rgb(250, 0, 9);

    AreaScaler scaler(sw, sh, tw, th);
    std::vector<uint32_t> target = ScaleAll(before, sw, sh, tw, th);
    std::vector<uint32_t> untouched = target;
    int l, t, r, b;
    scaler.Update(after.data(), sw, target.data(), tw, 333, 0, 334, sh, &l, &t, &r, &b);
    // Column 333 lies inside target column 79 (333 * 152 / 640 = 79.1, 334 * 152 / 640 = 79.3).
    EXPECT_EQ(l, 79);
    EXPECT_EQ(r, 80);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(b, th);
    for (int y = 0; y < th; ++y) {
        for (int x = 0; x < tw; ++x) {
            if (x < l || x >= r) {
                EXPECT_EQ(target[static_cast<size_t>(y) * tw + x], untouched[static_cast<size_t>(y) * tw + x]);
            }
        }
    }
    scaler.Update(after.data(), sw, target.data(), tw, 0, 101, sw, 102, &l, &t, &r, &b);
    EXPECT_EQ(target, ScaleAll(after, sw, sh, tw, th));

    // Rectangles off the source, or empty, write nothing.
    scaler.Update(after.data(), sw, target.data(), tw, sw, 0, sw + 50, sh, &l, &t, &r, &b);
    EXPECT_TRUE(l == r || t == b);
    scaler.Update(after.data(), sw, target.data(), tw, 10, 10, 10, 20, &l, &t, &r, &b);
    EXPECT_TRUE(l == r || t == b);
}

}  // namespace
