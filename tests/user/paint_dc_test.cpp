// Painting: update rectangles, BeginPaint's erase, and the clipping of window DCs.
#include "gdi/gdi.h"
#include "support/message_log.h"

namespace win16::test {
namespace {

using PaintDcTest = UserFixture;

TEST_F(PaintDcTest, GetDcIsClippedByTheWindowAboveAndItsChildren) {
    HWND below = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, below, 0, 1);
    HWND above = Make(WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    Pump();
    HDC dc = GetDC(below);
    ASSERT_TRUE(dc);
    RECT all{0, 0, 200, 200};
    FillRect(dc, &all, WORD_HANDLE(HBRUSH, HANDLE_WORD(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(ReleaseDC(below, dc), 1);
    EXPECT_EQ(ReleaseDC(below, dc), 0) << "released twice";
    gdi::Surface& s = *gdi::Screen();
    EXPECT_EQ(s.Row(50)[50], 0x000000u) << "the window's own area";
    EXPECT_NE(s.Row(150)[150], 0x000000u) << "under the window above";
    EXPECT_NE(s.Row(10)[10], 0x000000u) << "the child's area";
    (void)child;
    (void)above;
}

TEST_F(PaintDcTest, InvalidateAccumulatesABoundingRectangleAndBeginPaintErases) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    RECT r;
    EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
    InvalidateRect(hwnd, &a, FALSE);
    InvalidateRect(hwnd, &b, TRUE);
    ASSERT_TRUE(GetUpdateRect(hwnd, &r, FALSE));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 20);
    Log().clear();
    LogEverything() = true;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    ASSERT_TRUE(dc);
    EXPECT_FALSE(ps.fErase) << "DefWindowProc erased with the class brush";
    EXPECT_EQ(ps.rcPaint.left, 10);
    EXPECT_EQ(ps.rcPaint.bottom, 20);
    EndPaint(hwnd, &ps);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_ERASEBKGND));
    EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));
    EXPECT_EQ(gdi::Screen()->Row(12)[12], 0xFFFFFFu) << "COLOR_WINDOW";
}

TEST_F(PaintDcTest, HidingAWindowInvalidatesWhatItUncovers) {
    HWND below = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND above = Make(WS_POPUP | WS_VISIBLE, 50, 50, 50, 50);
    Pump();
    RECT r;
    EXPECT_FALSE(GetUpdateRect(below, &r, FALSE));
    ShowWindow(above, SW_HIDE);
    ASSERT_TRUE(GetUpdateRect(below, &r, FALSE));
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(GetActiveWindow(), below);
}

}  // namespace
}  // namespace win16::test
