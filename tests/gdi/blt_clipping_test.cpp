// BitBlt: clipped at every edge of source and destination and to the DC's clip list, with any
// rectangle, in every direction between memory and screen DCs, with monochrome conversion, the
// raster operations, and the record of copies to the screen.
#include <functional>

#include "gdi/gdi_fixture.h"
#include "support/screen_changes.h"

using namespace win16::test;

namespace {

class BltTest : public ScreenTest {
protected:
    static constexpr int kSrcW = 8, kSrcH = 6;
    // Source pixel (x, y) holds a value naming its place, so copies can be checked exactly.
    static uint32_t SrcPixel(int x, int y) { return 0x010000u * (x + 1) + 0x000100u * (y + 1) + 0x42; }
    std::unique_ptr<MemoryBitmap> src;
    void SetUp() override {
        ScreenTest::SetUp();
        src = std::make_unique<MemoryBitmap>(sdc, kSrcW, kSrcH);
        for (int y = 0; y < kSrcH; ++y)
            for (int x = 0; x < kSrcW; ++x) {
                uint32_t p = SrcPixel(x, y);
                SetPixel(src->dc, x, y, RGB(p >> 16, (p >> 8) & 255, p & 255));
            }
    }
    void TearDown() override {
        src.reset();
        ScreenTest::TearDown();
    }
    // The screen matches a copy of source (sx, sy) to (dx, dy) of w x h limited to `visible`.
    void ExpectCopy(int dx, int dy, int w, int h, int sx, int sy, RECT visible) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                int u = x - dx + sx, v = y - dy + sy;
                bool copied = x >= dx && x < dx + w && y >= dy && y < dy + h && u >= 0 && u < kSrcW && v >= 0 &&
                              v < kSrcH && x >= visible.left && x < visible.right && y >= visible.top &&
                              y < visible.bottom;
                ASSERT_EQ(At(x, y), copied ? SrcPixel(u, v) : 0x123456u) << "at " << x << "," << y;
            }
    }
};

struct BltCase {
    const char* what;
    int x, y, w, h, xs, ys;
};

TEST_F(BltTest, CopiesAreClippedAtEveryEdge) {
    const BltCase cases[] = {
        {"inside", 3, 4, 8, 6, 0, 0},
        {"off the left", -3, 4, 8, 6, 0, 0},
        {"off the top", 3, -2, 8, 6, 0, 0},
        {"off the right", kW - 3, 4, 8, 6, 0, 0},
        {"off the bottom", 3, kH - 2, 8, 6, 0, 0},
        {"source off its left and top", 10, 10, 8, 6, -3, -2},
        {"source off its right and bottom", 10, 10, 8, 6, 5, 4},
        {"larger than both", -100, -100, 1000, 1000, -90, -95},
        {"huge", -2000000000, -2000000000, 2100000000, 2100000000, -2000000000, -2000000000},
        {"huge source offset", 5, 5, 8, 6, 2000000000, -2000000000},
    };
    for (const BltCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(BitBlt(sdc, c.x, c.y, c.w, c.h, src->dc, c.xs, c.ys, SRCCOPY));
        ExpectCopy(c.x, c.y, c.w, c.h, c.xs, c.ys, RECT{0, 0, kW, kH});
        std::fill(screen.pixels.begin(), screen.pixels.end(), 0x123456u);
    }
}

TEST_F(BltTest, NegativeAndEmptyExtentsDrawNothing) {
    const BltCase cases[] = {{"negative width", 10, 10, -5, 4, 0, 0}, {"negative height", 10, 10, 4, -5, 0, 0},
                             {"zero", 10, 10, 0, 0, 0, 0}};
    for (const BltCase& c : cases) {
        BitBlt(sdc, c.x, c.y, c.w, c.h, src->dc, c.xs, c.ys, SRCCOPY);
        ExpectUntouchedOutside(0, 0, 0, 0);
    }
}

TEST_F(BltTest, ScreenClipListAndClipRectanglesLimitTheCopy) {
    // USER gives a DC whose origin is (10, 5) and whose visible part is two separate strips.
    HDC dc = win16::gdi::CreateScreenDC(POINT{10, 5}, {RECT{10, 5, 14, 40}, RECT{16, 5, 30, 8}});
    BitBlt(dc, 0, 0, kSrcW, kSrcH, src->dc, 0, 0, SRCCOPY);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool inStrips = (x >= 10 && x < 14 && y >= 5 && y < 40) || (x >= 16 && x < 30 && y >= 5 && y < 8);
            bool inCopy = x >= 10 && x < 18 && y >= 5 && y < 11;
            ASSERT_EQ(At(x, y), inStrips && inCopy ? SrcPixel(x - 10, y - 5) : 0x123456u) << x << "," << y;
        }
    std::fill(screen.pixels.begin(), screen.pixels.end(), 0x123456u);
    ExcludeClipRect(dc, 1, 1, 3, 3);
    IntersectClipRect(dc, 0, 0, 3, 100);
    BitBlt(dc, 0, 0, kSrcW, kSrcH, src->dc, 0, 0, SRCCOPY);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool in = x >= 10 && x < 13 && y >= 5 && y < 11 && !(x >= 11 && x < 13 && y >= 6 && y < 8);
            ASSERT_EQ(At(x, y), in ? SrcPixel(x - 10, y - 5) : 0x123456u) << x << "," << y;
        }
    win16::gdi::DestroyScreenDC(dc);
}

TEST_F(BltTest, TheClipFollowsEveryChangeBetweenCopies) {
    // A DC keeps its clip between copies; each change must still reach the next copy.
    HDC dc = win16::gdi::CreateScreenDC(POINT{0, 0}, {RECT{0, 0, kW, kH}});
    auto copyAndExpect = [&](const char* what, RECT visible) {
        SCOPED_TRACE(what);
        BitBlt(dc, 0, 0, kSrcW, kSrcH, src->dc, 0, 0, SRCCOPY);
        ExpectCopy(0, 0, kSrcW, kSrcH, 0, 0, visible);
        std::fill(screen.pixels.begin(), screen.pixels.end(), 0x123456u);
    };
    copyAndExpect("whole", RECT{0, 0, kW, kH});
    int level = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, 4, 4);
    copyAndExpect("clip rectangle", RECT{0, 0, 4, 4});
    RestoreDC(dc, level);
    copyAndExpect("restored", RECT{0, 0, kW, kH});
    win16::gdi::SetScreenDCClip(dc, POINT{0, 0}, {RECT{2, 2, 6, 5}});
    copyAndExpect("window moved under another", RECT{2, 2, 6, 5});
    win16::gdi::DestroyScreenDC(dc);

    // A memory DC's clip is its bitmap: a larger bitmap selected later is drawn on whole.
    MemoryBitmap small(sdc, 2, 2);
    PatBlt(small.dc, 0, 0, 2, 2, BLACKNESS);
    HBITMAP large = CreateCompatibleBitmap(sdc, 8, 8);
    HGDIOBJ previous = SelectObject(small.dc, Obj(large));
    PatBlt(small.dc, 0, 0, 8, 8, WHITENESS);
    EXPECT_EQ(GetPixel(small.dc, 7, 7), RGB(255, 255, 255));
    SelectObject(small.dc, previous);
    DeleteObject(Obj(large));
}

TEST_F(BltTest, ScreenToMemoryAndWithinTheScreen) {
    BitBlt(sdc, 0, 0, kSrcW, kSrcH, src->dc, 0, 0, SRCCOPY);
    MemoryBitmap back(sdc, 4, 4);
    PatBlt(back.dc, 0, 0, 4, 4, BLACKNESS);
    BitBlt(back.dc, -1, -1, 4, 4, sdc, 2, 1, SRCCOPY);  // off the memory bitmap's top-left
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(back.At(x, y), (x < 3 && y < 3) ? SrcPixel(x + 3, y + 2) : 0u);
    // Overlapping copy within the screen moves the picture one pixel down and right.
    BitBlt(sdc, 1, 1, kSrcW, kSrcH, sdc, 0, 0, SRCCOPY);
    for (int y = 1; y <= kSrcH; ++y)
        for (int x = 1; x <= kSrcW; ++x) ASSERT_EQ(At(x, y), SrcPixel(x - 1, y - 1)) << x << "," << y;
}

TEST_F(BltTest, MonochromeAndColourConvertThroughTextAndBackgroundColours) {
    // A mono bitmap 1 0 / 0 1 (1 is white).
    const uint8_t bits[] = {0x80, 0x00, 0x40, 0x00};
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, bits);
    HDC mdc = CreateCompatibleDC(sdc);
    HGDIOBJ old = SelectObject(mdc, Obj(mono));
    SetTextColor(sdc, RGB(255, 0, 0));
    SetBkColor(sdc, RGB(0, 0, 255));
    BitBlt(sdc, 0, 0, 2, 2, mdc, 0, 0, SRCCOPY);
    EXPECT_EQ(At(0, 0), 0x0000FFu);  // white bit: background colour
    EXPECT_EQ(At(1, 0), 0xFF0000u);  // black bit: text colour
    EXPECT_EQ(At(0, 1), 0xFF0000u);
    EXPECT_EQ(At(1, 1), 0x0000FFu);
    // Colour to mono: pixels of the source's background colour become white, the rest black.
    SetBkColor(src->dc, RGB(SrcPixel(1, 0) >> 16, (SrcPixel(1, 0) >> 8) & 255, SrcPixel(1, 0) & 255));
    BitBlt(mdc, 0, 0, 2, 2, src->dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mdc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mdc, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mdc, 0, 1), RGB(0, 0, 0));
    SelectObject(mdc, old);
    DeleteObject(Obj(mono));
    DeleteDC(mdc);
}

TEST_F(BltTest, RasterOperations) {
    MemoryBitmap a(sdc, 1, 1), b(sdc, 1, 1);
    struct Case {
        DWORD rop;
        uint32_t expect;  // source 0x0F0F0F over destination 0x3C3C3C, brush 0x550055
    };
    const Case cases[] = {
        {SRCCOPY, 0x0F0F0F},    {SRCPAINT, 0x3F3F3F},  {SRCAND, 0x0C0C0C},   {SRCINVERT, 0x333333},
        {NOTSRCCOPY, 0xF0F0F0}, {DSTINVERT, 0xC3C3C3}, {BLACKNESS, 0x000000}, {WHITENESS, 0xFFFFFF},
        {PATCOPY, 0x550055},    {PATINVERT, 0x693C69}, {MERGECOPY, 0x050005},
    };
    HBRUSH brush = CreateSolidBrush(RGB(0x55, 0x00, 0x55));
    HGDIOBJ oldBrush = SelectObject(b.dc, Obj(brush));
    SetPixel(a.dc, 0, 0, RGB(0x0F, 0x0F, 0x0F));
    for (const Case& c : cases) {
        SetPixel(b.dc, 0, 0, RGB(0x3C, 0x3C, 0x3C));
        BitBlt(b.dc, 0, 0, 1, 1, a.dc, 0, 0, c.rop);
        EXPECT_EQ(b.At(0, 0), c.expect) << std::hex << c.rop;
    }
    SelectObject(b.dc, oldBrush);
    DeleteObject(Obj(brush));
}

TEST_F(BltTest, CopiesToTheScreenAreRecordedAndObserved) {
    win16::gdi::EnableBltLog(true);
    win16::gdi::ClearBltLog();
    std::vector<RECT> seen;
    {
        win16::test::ScreenChangeWatch watch([&](const RECT& r, win16::gdi::ScreenWrite) { seen.push_back(r); });
        BitBlt(sdc, -2, 3, 8, 6, src->dc, 0, 0, SRCCOPY);
        BitBlt(src->dc, 0, 0, 2, 2, sdc, 0, 0, SRCCOPY);  // to memory: not recorded
        BitBlt(sdc, 100, 100, 8, 6, src->dc, 0, 0, SRCCOPY);
    }
    win16::gdi::EnableBltLog(false);
    const auto& log = win16::gdi::BltLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].x, -2);
    EXPECT_EQ(log[0].y, 3);
    EXPECT_EQ(log[0].width, 8);
    EXPECT_EQ(log[0].rop, static_cast<DWORD>(SRCCOPY));
    EXPECT_EQ(log[0].written.left, 0);
    EXPECT_EQ(log[0].written.top, 3);
    EXPECT_EQ(log[0].written.right, 6);
    EXPECT_EQ(log[0].written.bottom, 9);
    EXPECT_EQ(log[1].written.right - log[1].written.left, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].left, 0);
    EXPECT_EQ(seen[0].bottom, 9);
    win16::gdi::ClearBltLog();
}

// Displays pace a reveal by what they are told: a strip of a bitmap and a pen's line owe display
// time, anything else appears at once; output that reaches no screen pixel tells nothing.
TEST_F(BltTest, TheObserverIsToldWhatKindOfOutputChangedTheScreen) {
    using win16::gdi::ScreenWrite;
    struct Seen {
        RECT r;
        ScreenWrite how;
    };
    std::vector<Seen> seen;
    win16::test::ScreenChangeWatch watch([&](const RECT& r, ScreenWrite how) { seen.push_back({r, how}); });
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(sdc, Obj(pen));
    RECT fill{2, 2, 30, 20};
    const struct {
        const char* what;
        std::function<void()> draw;
        bool told;
        ScreenWrite how;
        RECT r;
    } cases[] = {
        {"a column of a bitmap", [&] { BitBlt(sdc, 5, 1, 1, kSrcH, src->dc, 3, 0, SRCCOPY); }, true, ScreenWrite::Strip, {5, 1, 6, 7}},
        {"a row of a bitmap", [&] { BitBlt(sdc, 1, 9, kSrcW, 1, src->dc, 0, 2, SRCCOPY); }, true, ScreenWrite::Strip, {1, 9, 9, 10}},
        {"a row clipped by the screen", [&] { BitBlt(sdc, -4, 0, kSrcW, 1, src->dc, 0, 0, SRCCOPY); }, true, ScreenWrite::Strip, {0, 0, 4, 1}},
        {"a whole bitmap", [&] { BitBlt(sdc, 10, 10, kSrcW, kSrcH, src->dc, 0, 0, SRCCOPY); }, true, ScreenWrite::Drawn, {10, 10, 18, 16}},
        {"a column of pattern", [&] { PatBlt(sdc, 7, 0, 1, 20, BLACKNESS); }, true, ScreenWrite::Drawn, {7, 0, 8, 20}},
        {"a line", [&] { MoveTo(sdc, 40, 0); LineTo(sdc, 40, kH); }, true, ScreenWrite::Line, {40, 0, 41, kH}},
        {"a fill", [&] { FillRect(sdc, &fill, WORD_HANDLE(HBRUSH, HANDLE_WORD(GetStockObject(GRAY_BRUSH)))); }, true, ScreenWrite::Drawn, fill},
        {"a strip to memory", [&] { BitBlt(src->dc, 0, 0, 1, 2, sdc, 0, 0, SRCCOPY); }, false, ScreenWrite::Drawn, {}},
        {"a strip off the screen", [&] { BitBlt(sdc, kW + 5, 0, 1, kSrcH, src->dc, 0, 0, SRCCOPY); }, false, ScreenWrite::Drawn, {}},
    };
    for (const auto& c : cases) {
        seen.clear();
        c.draw();
        if (!c.told) {
            EXPECT_TRUE(seen.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(static_cast<int>(seen[0].how), static_cast<int>(c.how)) << c.what;
        EXPECT_EQ(seen[0].r.left, c.r.left) << c.what;
        EXPECT_EQ(seen[0].r.top, c.r.top) << c.what;
        EXPECT_EQ(seen[0].r.right, c.r.right) << c.what;
        EXPECT_EQ(seen[0].r.bottom, c.r.bottom) << c.what;
    }
    SelectObject(sdc, oldPen);
    DeleteObject(Obj(pen));
}

// A DC's bitmap changes by SelectObject and by RestoreDC; a copy from it (or onto it) must use
// the bitmap it holds at that moment, also after the one it held before was deleted.
TEST_F(BltTest, CopiesUseTheBitmapTheDCHoldsNow) {
    HBITMAP red = CreateCompatibleBitmap(sdc, 2, 2), blue = CreateCompatibleBitmap(sdc, 2, 2);
    HDC dc = CreateCompatibleDC(sdc);
    HGDIOBJ original = SelectObject(dc, Obj(blue));
    PatBlt(dc, 0, 0, 2, 2, WHITENESS);
    SelectObject(dc, Obj(red));
    PatBlt(dc, 0, 0, 2, 2, BLACKNESS);
    auto copied = [&] {
        BitBlt(sdc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY);
        return At(0, 0);
    };
    EXPECT_EQ(copied(), 0x000000u);
    int level = SaveDC(dc);
    SelectObject(dc, Obj(blue));
    EXPECT_EQ(copied(), 0xFFFFFFu);
    RestoreDC(dc, level);
    EXPECT_EQ(copied(), 0x000000u) << "the bitmap held before SaveDC";
    BitBlt(dc, 1, 1, 1, 1, src->dc, 0, 0, SRCCOPY);  // onto the restored bitmap
    SelectObject(dc, Obj(blue));
    EXPECT_TRUE(DeleteObject(Obj(red)));
    EXPECT_EQ(copied(), 0xFFFFFFu);
    BitBlt(sdc, 0, 0, 2, 2, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(At(1, 1), 0xFFFFFFu) << "the copy onto the red bitmap reached the blue one";
    SelectObject(dc, original);
    DeleteObject(Obj(blue));
    DeleteDC(dc);
}

TEST_F(BltTest, ABitmapIsSelectedIntoOneMemoryDCOnly) {
    HDC other = CreateCompatibleDC(sdc);
    EXPECT_EQ(SelectObject(other, Obj(src->bitmap)), nullptr);
    EXPECT_EQ(SelectObject(sdc, Obj(src->bitmap)), nullptr);  // never into a screen DC
    DeleteDC(other);
}

}  // namespace
