// The screen made smaller by area averaging: every output pixel is the mean of the screen area
// under it, fractions of pixels weighted by how much lies under; and a change on the screen
// names every output pixel that shows some of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "display/area_scaler.h"

namespace win16::test {

using namespace win16::display;
namespace {

struct Picture {
    int width, height;
    std::vector<uint32_t> pixels;
    Framebuffer Screen() const { return {pixels.data(), width, height, width}; }
};

std::vector<uint32_t> Scaled(const AreaScaler& scaler, const Picture& from, int width, int height) {
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) scaler.Row(from.Screen(), y, 0, width, out.data() + static_cast<size_t>(y) * width);
    return out;
}

// The mean of the area under output pixel (x, y), in doubles over the picture's real plane.
uint32_t ExpectedPixel(const Picture& p, int width, int height, int x, int y) {
    const double sx = static_cast<double>(p.width) / width, sy = static_cast<double>(p.height) / height;
    double sum[3] = {0, 0, 0}, area = 0;
    for (int j = 0; j < p.height; ++j) {
        const double oy = std::min(j + 1.0, (y + 1) * sy) - std::max(static_cast<double>(j), y * sy);
        if (oy <= 0) continue;
        for (int i = 0; i < p.width; ++i) {
            const double ox = std::min(i + 1.0, (x + 1) * sx) - std::max(static_cast<double>(i), x * sx);
            if (ox <= 0) continue;
            const uint32_t px = p.pixels[static_cast<size_t>(j) * p.width + i];
            for (int c = 0; c < 3; ++c) sum[c] += ox * oy * ((px >> (16 - 8 * c)) & 0xFF);
            area += ox * oy;
        }
    }
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= static_cast<uint32_t>(sum[c] / area + 0.5) << (16 - 8 * c);
    return out;
}

TEST(AreaScaler, EachPixelIsTheMeanOfTheAreaUnderIt) {
    const struct {
        const char* what;
        Picture picture;
        int width, height;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"halved: 2 x 2 blocks",
         {4, 2, {0x000000, 0x0000FF, 0xFF0000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000, 0x000000}},
         2, 1, {0x004080, 0xBF0000}},
        {"three into two: the middle pixel shared half and half",
         {3, 1, {0x000000, 0x0000C8, 0x00C800}},
         2, 1, {0x000043, 0x008543}},
        {"black and white lines averaged to grey, not sampled",
         {1, 6, {0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000}},
         1, 3, {0x808080, 0x808080, 0x808080}},
        {"the same size: unchanged",
         {2, 2, {0x123456, 0x654321, 0xABCDEF, 0xFEDCBA}},
         2, 2, {0x123456, 0x654321, 0xABCDEF, 0xFEDCBA}},
    };
    for (const auto& c : cases) {
        AreaScaler scaler;
        scaler.Resize({c.picture.width, c.picture.height}, c.width, c.height);
        std::vector<uint32_t> got = Scaled(scaler, c.picture, c.width, c.height);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.expected[i]) << c.what << ", pixel " << i << std::hex << ": got " << got[i];
    }
}

// A screen of noise shrunk by ratios that are not whole (1920 x 1080 into a preview pane's
// 635 x 357, among others): within one level of the mean computed over the real plane.
TEST(AreaScaler, AgreesWithTheMeanOverTheRealPlaneAtAnyRatio) {
    const struct {
        int fromW, fromH, toW, toH;
    } cases[] = {{192, 108, 63, 35}, {97, 61, 31, 20}, {64, 48, 64, 47}, {50, 40, 1, 1}, {33, 17, 32, 9}};
    std::mt19937 random(7);
    for (const auto& c : cases) {
        Picture p{c.fromW, c.fromH, std::vector<uint32_t>(static_cast<size_t>(c.fromW) * c.fromH)};
        for (uint32_t& px : p.pixels) px = random() & 0xFFFFFF;
        AreaScaler scaler;
        scaler.Resize({c.fromW, c.fromH}, c.toW, c.toH);
        std::vector<uint32_t> got = Scaled(scaler, p, c.toW, c.toH);
        int worst = 0;
        for (int y = 0; y < c.toH; ++y)
            for (int x = 0; x < c.toW; ++x) {
                const uint32_t want = ExpectedPixel(p, c.toW, c.toH, x, y), have = got[static_cast<size_t>(y) * c.toW + x];
                for (int s = 0; s < 24; s += 8)
                    worst = std::max(worst, std::abs(static_cast<int>((want >> s) & 0xFF) - static_cast<int>((have >> s) & 0xFF)));
            }
        EXPECT_LE(worst, 1) << c.fromW << "x" << c.fromH << " into " << c.toW << "x" << c.toH;
    }
}

// Every output pixel whose area holds a changed screen pixel is named, and no more than the
// ones beside them: a present redraws all that changed, and little else.
TEST(AreaScaler, ACoveringRectangleHoldsEveryPixelThatShowsTheChange) {
    const struct {
        Size from;
        int toW, toH;
        Rect changed;
        Rect covering;
    } cases[] = {
        {{1920, 1080}, 635, 357, {0, 0, 1920, 1080}, {0, 0, 635, 357}},
        {{6, 6}, 3, 3, {2, 2, 4, 4}, {1, 1, 2, 2}},      // whole blocks
        {{3, 3}, 2, 2, {1, 1, 2, 2}, {0, 0, 2, 2}},      // the shared middle pixel
        {{3, 1}, 2, 1, {0, 0, 1, 1}, {0, 0, 1, 1}},      // the first pixel alone
        {{1920, 1080}, 635, 357, {5, 5, 5, 9}, {1, 1, 1, 3}},  // nothing changed: empty
    };
    for (const auto& c : cases) {
        AreaScaler scaler;
        scaler.Resize(c.from, c.toW, c.toH);
        const Rect r = scaler.Covering(c.changed);
        EXPECT_EQ(r.left, c.covering.left);
        EXPECT_EQ(r.top, c.covering.top);
        EXPECT_EQ(r.right - r.left > 0 && r.bottom - r.top > 0, !c.covering.Empty());
        if (!c.covering.Empty()) {
            EXPECT_EQ(r.right, c.covering.right);
            EXPECT_EQ(r.bottom, c.covering.bottom);
        }
    }
}

}  // namespace
}  // namespace win16::test
