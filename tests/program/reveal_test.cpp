// The transition renderer, watched from the screen's side: the generator's numbers, the copies
// each of the five reveals makes (from GDI's log of copies to the screen) for narrow and wide
// pictures, where pictures land, and the line wipe. The reveal is picked through the clock, as
// the slideshow's tick picks it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/saver_fixtures.h"

using namespace win16::test;

namespace {

TEST(RevealGenerator, GivesTheDocumentedNumbersAndReveals) {
    struct Case {
        WORD seed;
        WORD number;
        int reveal;
    };
    const Case cases[] = {{0, 38, 3}, {1, 41, 1}, {2, 45, 0}, {1000, 3304, 4}};
    for (const Case& c : cases) {
        SeedRandom(c.seed);
        WORD r = NextRandom();
        EXPECT_EQ(r, c.number) << "seed " << c.seed;
        EXPECT_EQ(r % 5, c.reveal) << "seed " << c.seed;
    }
    // Each draw goes on from the state the last one left; seeding starts afresh.
    SeedRandom(0);
    WORD first = NextRandom();
    WORD second = NextRandom();
    SeedRandom(0);
    EXPECT_EQ(NextRandom(), first);
    EXPECT_EQ(NextRandom(), second);
    EXPECT_NE(first, second);
    // Only bits 16 to 30 of the state come out.
    for (WORD seed = 0; seed < 2000; ++seed) {
        SeedRandom(seed);
        ASSERT_LE(NextRandom(), 0x7FFF);
    }
}

// A copy as the log records it: destination and source.
struct Copy {
    int x, y, width, height, xSrc, ySrc;
    bool operator==(const Copy&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Copy& c) {
    return os << "(" << c.x << "," << c.y << " " << c.width << "x" << c.height << " from " << c.xSrc << "," << c.ySrc
              << ")";
}

class RevealTest : public ::testing::Test {
protected:
    // A small screen keeps the expected lists short enough to write out.
    static constexpr int kScreenW = 16, kScreenH = 12;

    RevealTest() : session_({.width = kScreenW, .height = kScreenH}) {}

    void SetUp() override {
        window_ = MakePlainWindow();
        ASSERT_NE(window_, nullptr);
        ResetLoader();
        ScreenWidth = kScreenW;
        ScreenHeight = kScreenH;
    }
    void TearDown() override {
        ReleasePicture();
        FreeLoader();
    }

    // A 24-bit picture whose pixels are all different, given top row first.
    BmpFile Picture(int w, int h) {
        pixels_.clear();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels_.push_back(static_cast<uint32_t>(0x100000 + y * 0x1000 + x * 0x11 + 1));
        BmpFile bmp;
        bmp.width = w;
        bmp.height = h;
        bmp.bitCount = 24;
        bmp.bits = win16::test::PackRows(w, h, 24, pixels_);
        return bmp;
    }

    // Loads and shows the picture with the given reveal; returns the copies made, in order.
    std::vector<Copy> Show(const BmpFile& bmp, int reveal) {
        EXPECT_TRUE(win16::test::WriteBmp(session_.PathInWindowsDir("r.bmp"), bmp));
        lstrcpy(BitmapTable[0], "r.bmp");
        NextSlot = 0;
        ReleasePicture();
        EXPECT_EQ(LoadNextBitmap(window_), 1);
        ImageLoaded = 1;
        SetClockLowBits(SeedFor(reveal));
        win16::gdi::ClearBltLog();
        ShowBitmap(window_);
        std::vector<Copy> copies;
        for (const win16::gdi::BltRecord& r : session_.BltLog()) {
            EXPECT_EQ(r.rop, static_cast<DWORD>(SRCCOPY));
            copies.push_back({r.x, r.y, r.width, r.height, r.xSrc, r.ySrc});
        }
        return copies;
    }

    // The screen holds the picture at (x, y), clipped, and black everywhere else.
    void ExpectPictureAt(int w, int h, int x, int y) {
        const win16::gdi::Surface& screen = session_.Screen();
        for (int sy = 0; sy < screen.height; ++sy)
            for (int sx = 0; sx < screen.width; ++sx) {
                int px = sx - x, py = sy - y;
                uint32_t expected = px >= 0 && px < w && py >= 0 && py < h ? pixels_[py * w + px] : 0;
                ASSERT_EQ(screen.Row(sy)[sx], expected) << "at " << sx << "," << sy;
            }
    }

    win16::test::HeadlessSession session_;
    HWND window_ = nullptr;
    std::vector<uint32_t> pixels_;
};

std::vector<Copy> Columns(std::initializer_list<std::pair<int, int>> destAndSource, int y, int h) {
    std::vector<Copy> v;
    for (auto [x, c] : destAndSource) v.push_back({x, y, 1, h, c, 0});
    return v;
}
std::vector<Copy> Rows(std::initializer_list<std::pair<int, int>> destAndSource, int x, int w) {
    std::vector<Copy> v;
    for (auto [y, r] : destAndSource) {
        v.push_back({x, y, w, 1, 0, r});
        v.push_back({x, y, w, 1, 0, r});
    }
    return v;
}

// A 10 x 4 picture on the 16 x 12 screen: xoff 3, yoff 4.
TEST_F(RevealTest, NarrowPictureCopiesForEachReveal) {
    BmpFile bmp = Picture(10, 4);
    struct Case {
        int reveal;
        std::vector<Copy> expected;
    };
    std::vector<Copy> bothEdges = Columns({{3, 0}, {12, 9}, {4, 1}, {11, 8}, {5, 2}, {10, 7}, {6, 3}, {9, 6},
                                           {7, 4}, {8, 5}, {8, 5}, {7, 4}, {9, 6}, {6, 3}},
                                          4, 4);
    bothEdges.push_back({3, 4, 10, 4, 0, 0});  // 10 - 3 = 7 pairs, then the whole picture
    const Case cases[] = {
        {0, bothEdges},
        {1, Columns({{3, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {9, 6}, {10, 7}, {11, 8}, {12, 9}}, 4, 4)},
        {2, Columns({{12, 9}, {11, 8}, {10, 7}, {9, 6}, {8, 5}, {7, 4}, {6, 3}, {5, 2}, {4, 1}, {3, 0}}, 4, 4)},
        {3, Rows({{4, 0}, {5, 1}, {6, 2}, {7, 3}}, 3, 10)},
        {4, Rows({{7, 3}, {6, 2}, {5, 1}, {4, 0}}, 3, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("reveal " + std::to_string(c.reveal));
        EXPECT_EQ(Show(bmp, c.reveal), c.expected);
        ExpectPictureAt(10, 4, 3, 4);
    }
}

// A 20 x 3 picture is wider than the 16-pixel screen: drawn from (0, 0), not centred at all.
TEST_F(RevealTest, WidePictureCopiesForEachReveal) {
    BmpFile bmp = Picture(20, 3);
    std::vector<Copy> bothEdges;
    for (int k = 0; k < 20; ++k) {
        bothEdges.push_back({k, 0, 1, 3, k, 0});
        if (k < 16) bothEdges.push_back({15 - k, 0, 1, 3, 15 - k, 0});
    }
    std::vector<Copy> leftToRight, rightToLeft;
    for (int c = 0; c < 20; ++c) leftToRight.push_back({c, 0, 1, 3, c, 0});
    for (int c = 15; c >= 0; --c) rightToLeft.push_back({c, 0, 1, 3, c, 0});  // the screen's columns
    struct Case {
        int reveal;
        std::vector<Copy> expected;
    };
    const Case cases[] = {
        {0, bothEdges},
        {1, leftToRight},
        {2, rightToLeft},
        {3, Rows({{0, 0}, {1, 1}, {2, 2}}, 0, 20)},
        {4, Rows({{2, 2}, {1, 1}, {0, 0}}, 0, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("reveal " + std::to_string(c.reveal));
        std::vector<Copy> copies = Show(bmp, c.reveal);
        EXPECT_EQ(copies, c.expected);
        ExpectPictureAt(20, 3, 0, 0);
        for (const win16::gdi::BltRecord& r : session_.BltLog())
            if (r.x >= kScreenW) {
                EXPECT_TRUE(r.written.right <= r.written.left) << "column " << r.x << " is clipped away";
            }
    }
}

TEST_F(RevealTest, PlacementOnTheSmallScreen) {
    struct Case {
        int w, h;
        int x, y;  // where the picture lands
    };
    const Case cases[] = {
        {8, 6, 4, 3},    // (16 - 8) / 2, (12 - 6) / 2
        {9, 7, 3, 2},    // halvings drop the remainder
        {16, 6, 0, 0},   // as wide as the screen: wide, from (0, 0), not centred vertically
        {10, 20, 3, 0},  // taller than the screen: yoff 0, the bottom rows clipped
    };
    for (const Case& c : cases)
        for (int reveal = 0; reveal < 5; ++reveal) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " reveal " + std::to_string(reveal));
            std::vector<Copy> copies = Show(Picture(c.w, c.h), reveal);
            ASSERT_FALSE(copies.empty());
            ExpectPictureAt(c.w, c.h, c.x, c.y);
            for (const Copy& k : copies) {
                EXPECT_GE(k.x, c.x);
                EXPECT_GE(k.y, c.y);
            }
        }
}

// The full-size examples of the 640 x 480 screen, counted rather than listed.
TEST(RevealVga, CountsAndPlacesOnTheFullScreen) {
    win16::test::HeadlessSession session;
    HWND window = MakePlainWindow();
    ResetLoader();
    ScreenWidth = 640;
    ScreenHeight = 480;
    struct Case {
        int w, h, reveal;
        size_t copies;
        int x, y;  // the first copy's destination
    };
    const Case cases[] = {
        {600, 300, 0, 580 * 2 + 1, 20, 90},  // 580 pairs, then the whole picture
        {200, 100, 0, 1, 220, 190},          // xoff 220 >= 200: no pairs, one copy
        {320, 200, 1, 320, 160, 140},
        {321, 201, 1, 321, 159, 139},
        {640, 480, 2, 640, 639, 0},          // as wide as the screen: the screen's columns, last first
        {800, 300, 1, 800, 0, 0},            // columns 640 to 799 fall outside
        {300, 600, 3, 1200, 170, 0},         // 600 rows twice each, at x 170 and y 0
        {300, 600, 4, 1200, 170, 599},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " reveal " + std::to_string(c.reveal));
        BmpFile bmp;
        bmp.width = c.w;
        bmp.height = c.h;
        bmp.bitCount = 1;
        bmp.palette = {0x000000, 0xFFFFFF};
        bmp.bits.assign(win16::test::DibStride(c.w, 1) * c.h, 0x5A);
        ASSERT_TRUE(win16::test::WriteBmp(session.PathInWindowsDir("v.bmp"), bmp));
        lstrcpy(BitmapTable[0], "v.bmp");
        NextSlot = 0;
        ReleasePicture();
        ASSERT_EQ(LoadNextBitmap(window), 1);
        ImageLoaded = 1;
        SetClockLowBits(SeedFor(c.reveal));
        win16::gdi::ClearBltLog();
        ShowBitmap(window);
        const auto& log = session.BltLog();
        ASSERT_EQ(log.size(), c.copies);
        EXPECT_EQ(log.front().x, c.x);
        EXPECT_EQ(log.front().y, c.y);
        if (c.w == 640 && c.reveal == 2) {
            EXPECT_EQ(log.back().x, 0) << "column 0 included";
        }
        if (c.reveal == 4) {
            EXPECT_EQ(log.back().y, 0) << "row 0 last";
        }
    }
    ReleasePicture();
    FreeLoader();
}

TEST(RevealSeeds, TheClockAtTheTickPicksTheReveal) {
    // The documented examples, through the real renderer: the first copy tells the reveal apart.
    struct Case {
        uint16_t seed;
        int reveal;
    };
    const Case cases[] = {{0, 3}, {1, 1}, {2, 0}, {1000, 4}, {SeedFor(2), 2}};
    win16::test::HeadlessSession session({.width = 16, .height = 12});
    HWND window = MakePlainWindow();
    ResetLoader();
    ScreenWidth = 16;
    ScreenHeight = 12;
    BmpFile bmp = HonestBmp(10, 4, 24);
    ASSERT_TRUE(win16::test::WriteBmp(session.PathInWindowsDir("s.bmp"), bmp));
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        ASSERT_EQ(RevealForSeed(c.seed), c.reveal);
        lstrcpy(BitmapTable[0], "s.bmp");
        NextSlot = 0;
        ReleasePicture();
        ASSERT_EQ(LoadNextBitmap(window), 1);
        ImageLoaded = 1;
        SetClockLowBits(c.seed);
        win16::gdi::ClearBltLog();
        ShowBitmap(window);
        const auto& log = session.BltLog();
        ASSERT_FALSE(log.empty());
        const win16::gdi::BltRecord& first = log.front();
        // 10 x 4 at (3, 4): reveal 0 and 1 start at column 0, 2 at column 9, 3 at row 0, 4 at row 3.
        const int firstX[] = {3, 3, 12, 3, 3};
        const int firstY[] = {4, 4, 4, 4, 7};
        const int firstW[] = {1, 1, 1, 10, 10};
        EXPECT_EQ(first.x, firstX[c.reveal]);
        EXPECT_EQ(first.y, firstY[c.reveal]);
        EXPECT_EQ(first.width, firstW[c.reveal]);
        EXPECT_EQ(log.size(), c.reveal == 0 ? 15u : c.reveal <= 2 ? 10u : 8u);
    }
    ReleasePicture();
    FreeLoader();
}

TEST(LineWipe, BlackensTheWholeClientAreaWithTheDefaultPen) {
    win16::test::HeadlessSession session;
    HWND window = MakePlainWindow();
    HDC hdc = GetDC(window);
    RECT r;
    GetClientRect(window, &r);
    FillRect(hdc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(window, hdc);
    ASSERT_EQ(session.Pixel(320, 240), 0xFFFFFFu);

    hdc = GetDC(window);
    LineWipe(window, hdc);
    ReleaseDC(window, hdc);
    EXPECT_EQ(LitPixelsOutside(session.Screen(), 0, 0, 0, 0), 0) << "every pixel black, the last row and column too";
}

}  // namespace
