// Pictures wide enough that SetDIBits converts whole bytes at a time (a table per source byte
// for 1 and 4 bits a pixel, a word per pixel for 24): every pixel must still come out as the
// per-pixel rule gives it, at widths that end in the middle of a byte and of a row's padding,
// and the last pixel of a buffer that ends exactly at the row's end must not be read past; and
// the same for pictures large enough to be stored past the caches. Each case runs once for every
// way of converting rows this processor has, each compared byte for byte with the plain loops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "gdi/gdi_fixture.h"
#include "gdi/row_paths.h"
#include "kernel/kernel.h"

namespace win16::test {
namespace {

struct WideCase {
    int bits;
    int width;
    int height;
    UINT firstScan;  // a band of the picture: scans firstScan..height-1
};

class DibWideRowsTest : public ScreenTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(DibWideRowsTest, EveryPixelAsThePerPixelRuleGivesIt) {
    const WideCase c = GetParam();
    const int colours = c.bits == 24 ? 0 : 1 << c.bits;
    std::mt19937 random(static_cast<unsigned>(c.bits * 1000 + c.width));
    std::vector<std::vector<uint32_t>> grid(c.height, std::vector<uint32_t>(c.width));
    for (auto& row : grid)
        for (auto& v : row) v = c.bits == 24 ? random() & 0xFFFFFF : random() % colours;
    std::vector<Rgb> table;
    for (int i = 0; i < colours; ++i)
        table.push_back({static_cast<uint8_t>(i * 17 + 3), static_cast<uint8_t>(255 - i * 9), static_cast<uint8_t>(i * 5)});
    Dib dib = MakeHeader(c.width, c.height, c.bits, colours);
    AddColors(dib, table);
    std::vector<uint8_t> all = PackRows(grid, c.bits, false);
    // The band's rows only, in a buffer that ends where its last row ends.
    size_t stride = (static_cast<size_t>(c.width) * c.bits + 31) / 32 * 4;
    std::vector<uint8_t> band(all.begin() + static_cast<std::ptrdiff_t>(stride * c.firstScan), all.end());

    const UINT lines = static_cast<UINT>(c.height) - c.firstScan;
    std::vector<uint32_t> plain;
    for (const RowPathSet& set : RowPathSets()) {
        SCOPED_TRACE(set.name);
        RowPathsAllowed allowed(set.paths);
        MemoryBitmap target(sdc, c.width, c.height);
        ASSERT_EQ(SetDIBits(target.dc, target.bitmap, c.firstScan, lines, band.data(), dib.bmi(), DIB_RGB_COLORS),
                  static_cast<int>(lines));
        std::vector<uint32_t> got = BitmapPixels(target.dc, c.width, c.height);
        if (set.paths != 0) {
            EXPECT_EQ(FirstDifference(got, plain, c.width), "") << c.bits << " bits, " << c.width << " wide";
            continue;
        }
        plain = got;
        // Bottom-up: scan s is row height-1-s; rows above the band stay as the bitmap was made.
        for (int y = 0; y < c.height; ++y) {
            bool inBand = c.height - 1 - y >= static_cast<int>(c.firstScan);
            for (int x = 0; x < c.width; ++x) {
                uint32_t v = grid[y][x];
                uint32_t expect = !inBand ? 0 : c.bits == 24 ? v : Px(table[v].r, table[v].g, table[v].b);
                ASSERT_EQ(target.At(x, y), expect) << c.bits << " bits, " << c.width << " wide, at " << x << "," << y;
                ASSERT_EQ(got[static_cast<size_t>(y) * c.width + x], expect) << "copied out, at " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DibWideRowsTest,
                         ::testing::Values(WideCase{1, 1003, 10, 0}, WideCase{1, 1024, 12, 3},
                                           WideCase{4, 1001, 10, 0}, WideCase{4, 1024, 12, 2},
                                           WideCase{24, 1004, 9, 0}, WideCase{24, 1001, 10, 4},
                                           WideCase{8, 1003, 9, 1}));

// The tables and the byte shuffles and permutes start at 8192 pixels a conversion (a band
// counts its own lines): just below and just above, and rows shorter than one group of 64
// pixels, one pixel past a group, and whole groups.
INSTANTIATE_TEST_SUITE_P(Threshold, DibWideRowsTest,
                         ::testing::Values(WideCase{8, 127, 64, 0}, WideCase{8, 128, 64, 0}, WideCase{8, 63, 131, 0},
                                           WideCase{8, 65, 127, 0}, WideCase{8, 200, 41, 0}, WideCase{8, 100, 100, 18},
                                           WideCase{8, 100, 100, 19}, WideCase{4, 129, 63, 0}, WideCase{4, 127, 65, 0},
                                           WideCase{4, 64, 128, 0}, WideCase{1, 99, 82, 0}, WideCase{1, 100, 82, 0}));

// Conversions of more than 4 MB store past the caches, four pixels at a time from an aligned
// address: rows whose starts are not aligned, and bands, must come out the same.
INSTANTIATE_TEST_SUITE_P(Large, DibWideRowsTest,
                         ::testing::Values(WideCase{1, 1027, 1030, 0}, WideCase{4, 1026, 1030, 5},
                                           WideCase{8, 1025, 1030, 0}, WideCase{8, 1024, 1030, 2},
                                           WideCase{24, 1030, 1025, 3}));

// WIN16_PLAIN_ROWS=1 leaves a process's conversions the plain loops only; 0, or nothing, every
// path the processor has. Each in a fresh process: the setting is read at the first conversion.
TEST(PlainRowsSetting, DecidesThePathsOfTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* value;
        unsigned paths;
    } cases[] = {{"1", 0u}, {"0", gdi::ProcessorRowPaths()}, {nullptr, gdi::ProcessorRowPaths()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EXIT(
            {
                if (c.value)
                    setenv("WIN16_PLAIN_ROWS", c.value, 1);
                else
                    unsetenv("WIN16_PLAIN_ROWS");
                kernel::SetSettings(kernel::SettingsFromEnvironment());
                std::exit(gdi::AllowedRowPaths() == c.paths ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace win16::test
