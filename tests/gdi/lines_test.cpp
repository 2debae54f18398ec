// Lines and fills: LineTo leaves out its end point, the wipe of vertical lines covers the area
// exactly, diagonals step as Bresenham, huge coordinates are clipped, and the rectangle calls
// (Rectangle, FillRect with system-colour brushes, FrameRect, DrawFocusRect, InvertRect).
#include "gdi/gdi_fixture.h"

using namespace win16::test;

namespace {

class LinesTest : public ScreenTest {
protected:
    long Count(uint32_t colour) const {
        long n = 0;
        for (uint32_t p : screen.pixels) n += p == colour;
        return n;
    }
};

TEST_F(LinesTest, LineToLeavesOutItsEndPointInEveryDirection) {
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {{5, 5, 15, 5}, {15, 7, 5, 7}, {20, 2, 20, 12}, {22, 12, 22, 2}, {30, 30, 40, 35}, {40, 40, 30, 45}};
    for (const Case& c : cases) {
        std::fill(screen.pixels.begin(), screen.pixels.end(), 0x123456u);
        DWORD old = MoveTo(sdc, c.x0, c.y0);
        (void)old;
        LineTo(sdc, c.x1, c.y1);
        EXPECT_EQ(At(c.x0, c.y0), 0u);
        EXPECT_EQ(At(c.x1, c.y1), 0x123456u);
        EXPECT_EQ(Count(0), std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)));
        EXPECT_EQ(GetCurrentPosition(sdc), static_cast<DWORD>(MAKELONG(c.x1, c.y1)));
    }
}

TEST_F(LinesTest, MoveToReturnsTheOldPosition) {
    MoveTo(sdc, 3, 4);
    DWORD old = MoveTo(sdc, 7, 8);
    EXPECT_EQ(LOWORD(old), 3);
    EXPECT_EQ(HIWORD(old), 4);
}

TEST_F(LinesTest, VerticalWipeBlackensExactlyTheArea) {
    // As the saver's wipe: from (x, top) to (x, bottom) for every column.
    MoveTo(sdc, 0, 0);
    for (int x = 0; x < kW; ++x) {
        LineTo(sdc, x, kH);
        MoveTo(sdc, x + 1, 0);
    }
    EXPECT_EQ(Count(0), static_cast<long>(kW) * kH);
}

TEST_F(LinesTest, DiagonalStepsOnePixelPerColumn) {
    MoveTo(sdc, 0, 0);
    LineTo(sdc, 8, 4);
    // Slope 1/2, each row the nearest to x / 2 with halves rounded up.
    const int rows[] = {0, 1, 1, 2, 2, 3, 3, 4};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, rows[x]), 0u) << x;
    EXPECT_EQ(Count(0), 8);
}

TEST_F(LinesTest, HugeAndOffScreenLinesAreClipped) {
    MoveTo(sdc, -2000000000, 10);
    LineTo(sdc, 2000000000, 10);
    EXPECT_EQ(Count(0), kW);
    MoveTo(sdc, -1000000000, -1000000000);
    LineTo(sdc, 1000000000, 1000000000);  // through the whole screen diagonal
    for (int i = 0; i < kH; ++i) EXPECT_EQ(At(i, i), 0u) << i;
    MoveTo(sdc, 100, 100);
    LineTo(sdc, 200, 300);  // entirely outside
}

TEST_F(LinesTest, PenColourNullPenAndXorMode) {
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(sdc, Obj(red));
    MoveTo(sdc, 0, 1);
    LineTo(sdc, 4, 1);
    EXPECT_EQ(At(2, 1), 0xFF0000u);
    SetROP2(sdc, R2_XORPEN);
    MoveTo(sdc, 0, 1);
    LineTo(sdc, 4, 1);
    EXPECT_EQ(At(2, 1), 0u);
    SetROP2(sdc, R2_COPYPEN);
    SelectObject(sdc, GetStockObject(NULL_PEN));
    MoveTo(sdc, 0, 3);
    LineTo(sdc, 4, 3);
    EXPECT_EQ(At(2, 3), 0x123456u);
    SelectObject(sdc, old);
    DeleteObject(Obj(red));
}

TEST_F(LinesTest, RectangleFramesWithThePenAndFillsWithTheBrush) {
    SelectObject(sdc, GetStockObject(GRAY_BRUSH));
    Rectangle(sdc, 2, 3, 7, 9);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool inside = x >= 2 && x < 7 && y >= 3 && y < 9;
            bool border = inside && (x == 2 || x == 6 || y == 3 || y == 8);
            ASSERT_EQ(At(x, y), border ? 0u : inside ? 0x808080u : 0x123456u) << x << "," << y;
        }
    SelectObject(sdc, GetStockObject(WHITE_BRUSH));
}

COLORREF ProvidedColour(int index) { return index == COLOR_BTNFACE ? RGB(1, 2, 3) : RGB(9, 9, 9); }

TEST_F(LinesTest, FillRectTakesSystemColourBrushes) {
    RECT r{1, 1, 4, 3};
    EXPECT_EQ(FillRect(sdc, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1))), 1);
    EXPECT_EQ(At(1, 1), 0xFFFFFFu);  // Windows 3.1 default window colour
    ExpectUntouchedOutside(1, 1, 4, 3, 0x123456u);
    win16::gdi::SetSysColorProvider(ProvidedColour);
    FillRect(sdc, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)));
    win16::gdi::SetSysColorProvider(nullptr);
    EXPECT_EQ(At(3, 2), Px(1, 2, 3));
    RECT inverted{10, 10, 5, 5};
    FillRect(sdc, &inverted, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(At(7, 7), 0x123456u);
}

TEST_F(LinesTest, FrameFocusAndInvert) {
    RECT r{2, 2, 8, 6};
    FrameRect(sdc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Count(0), 2 * 6 + 2 * 2);
    EXPECT_EQ(At(4, 4), 0x123456u);
    auto before = screen.pixels;
    DrawFocusRect(sdc, &r);
    EXPECT_EQ(At(2, 2), 0xFFFFFFu);  // every other border pixel inverted, from the corner
    EXPECT_EQ(At(3, 2), 0u);
    DrawFocusRect(sdc, &r);  // XOR: a second call restores the screen
    EXPECT_EQ(screen.pixels, before);
    InvertRect(sdc, &r);
    EXPECT_EQ(At(4, 4), 0x123456u ^ 0xFFFFFFu);
    InvertRect(sdc, &r);
    EXPECT_EQ(screen.pixels, before);
}

TEST_F(LinesTest, WindowOriginAndDCOriginShiftOutput) {
    HDC dc = win16::gdi::CreateScreenDC(POINT{10, 10}, {RECT{10, 10, 30, 30}});
    SetWindowOrg(dc, 2, 3);
    SetPixel(dc, 2, 3, RGB(255, 255, 255));
    EXPECT_EQ(At(10, 10), 0xFFFFFFu);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(255, 255, 255)), static_cast<COLORREF>(-1));  // clipped away
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(255, 255, 255));
    win16::gdi::DestroyScreenDC(dc);
}

}  // namespace
