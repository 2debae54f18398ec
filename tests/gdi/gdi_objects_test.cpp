// The object table: stock objects, creation and deletion with accounting by kind, selection
// rules, refused and double deletes, GetObject records and DC defaults.
#include "gdi/gdi_fixture.h"

using namespace win16::test;
using win16::gdi::Counts;

namespace {

class ObjectsTest : public ScreenTest {};

TEST_F(ObjectsTest, MakingAndFreeingManyObjectsLeavesTheCountsAsTheyWere) {
    const win16::gdi::ObjectCounts before = Counts();
    for (int i = 0; i < 300; ++i) {
        HDC mem = CreateCompatibleDC(sdc);
        HBITMAP bm = CreateCompatibleBitmap(sdc, 3, 3);
        HBRUSH br = CreateSolidBrush(RGB(i, 0, 0));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, i, 0));
        HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
        HGDIOBJ oldBm = SelectObject(mem, Obj(bm));
        HGDIOBJ oldBr = SelectObject(mem, Obj(br));
        HGDIOBJ oldPen = SelectObject(mem, Obj(pen));
        HGDIOBJ oldFont = SelectObject(mem, Obj(font));
        if (i == 0) {
            const win16::gdi::ObjectCounts during = Counts();
            EXPECT_EQ(during.dcs, before.dcs + 1);
            EXPECT_EQ(during.bitmaps, before.bitmaps + 1);
            EXPECT_EQ(during.brushes, before.brushes + 1);
            EXPECT_EQ(during.pens, before.pens + 1);
            EXPECT_EQ(during.fonts, before.fonts + 1);
        }
        SelectObject(mem, oldBm);
        SelectObject(mem, oldBr);
        SelectObject(mem, oldPen);
        SelectObject(mem, oldFont);
        EXPECT_TRUE(DeleteObject(Obj(bm)));
        EXPECT_TRUE(DeleteObject(Obj(br)));
        EXPECT_TRUE(DeleteObject(Obj(pen)));
        EXPECT_TRUE(DeleteObject(Obj(font)));
        EXPECT_TRUE(DeleteDC(mem));
    }
    const win16::gdi::ObjectCounts after = Counts();
    EXPECT_EQ(after.dcs, before.dcs);
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.brushes, before.brushes);
    EXPECT_EQ(after.pens, before.pens);
    EXPECT_EQ(after.fonts, before.fonts);
    EXPECT_EQ(after.doubleDeletes, before.doubleDeletes);
    EXPECT_EQ(after.selectedDeletes, before.selectedDeletes);
}

TEST_F(ObjectsTest, DoubleDeletesAreRecordedAndRefused) {
    const long before = Counts().doubleDeletes;
    HBRUSH br = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_TRUE(DeleteObject(Obj(br)));
    EXPECT_FALSE(DeleteObject(Obj(br)));
    HDC mem = CreateCompatibleDC(sdc);
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_FALSE(DeleteDC(mem));
    EXPECT_EQ(Counts().doubleDeletes, before + 2);
    EXPECT_FALSE(DeleteObject(nullptr));  // a 0 handle is not a delete
    EXPECT_EQ(Counts().doubleDeletes, before + 2);
}

TEST_F(ObjectsTest, DeletingASelectedObjectIsRefusedUntilItIsSelectedOut) {
    const long before = Counts().selectedDeletes;
    HDC mem = CreateCompatibleDC(sdc);
    HBITMAP bm = CreateCompatibleBitmap(sdc, 2, 2);
    HGDIOBJ old = SelectObject(mem, Obj(bm));
    EXPECT_FALSE(DeleteObject(Obj(bm)));
    EXPECT_EQ(Counts().selectedDeletes, before + 1);
    EXPECT_EQ(GetObject(Obj(bm), 0, nullptr), static_cast<int>(sizeof(BITMAP)));  // still alive
    EXPECT_EQ(SelectObject(mem, old), Obj(bm));
    EXPECT_TRUE(DeleteObject(Obj(bm)));
    DeleteDC(mem);
}

TEST_F(ObjectsTest, StockObjectsAreNeverDeleted) {
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN,
                  NULL_PEN, ANSI_VAR_FONT, SYSTEM_FONT, DEFAULT_PALETTE}) {
        HGDIOBJ h = GetStockObject(i);
        ASSERT_NE(h, nullptr) << i;
        EXPECT_TRUE(DeleteObject(h)) << i;
        EXPECT_EQ(GetStockObject(i), h);
        EXPECT_GT(GetObject(h, 0, nullptr), 0) << i;
    }
    LOGBRUSH lb{};
    GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
    EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST_F(ObjectsTest, SelectObjectReturnsThePreviousObjectOfItsKind) {
    HDC mem = CreateCompatibleDC(sdc);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(9, 8, 7));
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    EXPECT_EQ(SelectObject(mem, Obj(pen)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(mem, Obj(brush)), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(mem, GetStockObject(ANSI_VAR_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(mem, GetStockObject(BLACK_PEN)), Obj(pen));
    EXPECT_EQ(SelectObject(mem, GetStockObject(WHITE_BRUSH)), Obj(brush));
    LOGPEN lp{};
    EXPECT_EQ(GetObject(Obj(pen), sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 2);
    EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
    DeleteObject(Obj(pen));
    DeleteObject(Obj(brush));
    // The default bitmap of a fresh memory DC is 1 x 1 monochrome, and so are bitmaps made
    // compatible with that DC.
    HGDIOBJ def = SelectObject(mem, GetStockObject(WHITE_BRUSH));
    (void)def;
    HBITMAP compatible = CreateCompatibleBitmap(mem, 5, 4);
    BITMAP bm{};
    GetObject(Obj(compatible), sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 4);
    HGDIOBJ first = SelectObject(mem, Obj(compatible));
    BITMAP one{};
    GetObject(first, sizeof one, &one);
    EXPECT_EQ(one.bmWidth, 1);
    EXPECT_EQ(one.bmBitsPixel, 1);
    HBITMAP colour = CreateCompatibleBitmap(sdc, 7, 3);
    GetObject(Obj(colour), sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidthBytes, 28);
    SelectObject(mem, first);
    DeleteObject(Obj(compatible));
    DeleteObject(Obj(colour));
    DeleteDC(mem);
}

TEST_F(ObjectsTest, FreshDCHasTheWindowsDefaults) {
    HDC mem = CreateCompatibleDC(sdc);
    EXPECT_EQ(GetTextColor(mem), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(mem), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(mem), OPAQUE);
    EXPECT_EQ(GetCurrentPosition(mem), 0u);
    EXPECT_EQ(SetROP2(mem, R2_XORPEN), R2_COPYPEN);
    // SaveDC and RestoreDC bring attributes back.
    int level = SaveDC(mem);
    SetTextColor(mem, RGB(1, 2, 3));
    MoveTo(mem, 5, 6);
    EXPECT_TRUE(RestoreDC(mem, level));
    EXPECT_EQ(GetTextColor(mem), RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentPosition(mem), 0u);
    EXPECT_FALSE(RestoreDC(mem, 1));  // nothing saved any more
    DeleteDC(mem);
}

TEST_F(ObjectsTest, StaleHandlesAreCountedNotFollowed) {
    const long before = Counts().staleUses;
    HBRUSH br = CreateSolidBrush(0);
    DeleteObject(Obj(br));
    HDC mem = CreateCompatibleDC(sdc);
    EXPECT_EQ(SelectObject(mem, Obj(br)), nullptr);
    EXPECT_EQ(GetObject(Obj(br), 0, nullptr), 0);
    DeleteDC(mem);
    EXPECT_EQ(PatBlt(mem, 0, 0, 1, 1, BLACKNESS), FALSE);
    EXPECT_GE(Counts().staleUses, before + 3);
}

TEST_F(ObjectsTest, DeviceCapsDescribeATrueColourScreen) {
    EXPECT_EQ(GetDeviceCaps(sdc, HORZRES), kW);
    EXPECT_EQ(GetDeviceCaps(sdc, VERTRES), kH);
    EXPECT_EQ(GetDeviceCaps(sdc, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(sdc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(sdc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(sdc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(sdc, NUMCOLORS), -1);
}

}  // namespace
