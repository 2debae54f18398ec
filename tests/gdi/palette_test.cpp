// Logical palettes: creation, entries, nearest index, selection and realisation, the default
// palette's 20 static colours, and DIB_PAL_COLORS going through the selected palette.
#include "gdi/gdi_fixture.h"

using namespace win16::test;

namespace {

class PaletteTest : public ScreenTest {
protected:
    HPALETTE Make(const std::vector<Rgb>& colours) {
        std::vector<uint8_t> buf(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(colours.size());
        for (size_t i = 0; i < colours.size(); ++i) lp->palPalEntry[i] = {colours[i].r, colours[i].g, colours[i].b, 0};
        return CreatePalette(lp);
    }
};

TEST_F(PaletteTest, EntriesCountAndNearestIndex) {
    const long before = win16::gdi::Counts().palettes;
    HPALETTE pal = Make({{0x30, 0x20, 0x10}, {255, 255, 255}, {250, 0, 0}, {0, 0, 0}, {0, 200, 0}});
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(win16::gdi::Counts().palettes, before + 1);
    WORD count = 0;
    EXPECT_EQ(GetObject(Obj(pal), sizeof count, &count), 2);
    EXPECT_EQ(count, 5);
    PALETTEENTRY e[5]{};
    EXPECT_EQ(GetPaletteEntries(pal, 0, 5, e), 5u);
    EXPECT_EQ(e[0].peRed, 0x30);
    EXPECT_EQ(e[0].peGreen, 0x20);
    EXPECT_EQ(e[0].peBlue, 0x10);
    EXPECT_EQ(GetPaletteEntries(pal, 3, 10, e), 2u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(240, 10, 10)), 2u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(5, 5, 5)), 3u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(20, 180, 30)), 4u);
    EXPECT_TRUE(DeleteObject(Obj(pal)));
    EXPECT_EQ(win16::gdi::Counts().palettes, before);
}

TEST_F(PaletteTest, BadLogicalPalettesAreRefused) {
    LOGPALETTE lp{0x200, 1, {{1, 2, 3, 0}}};
    EXPECT_EQ(CreatePalette(&lp), nullptr);
    lp.palVersion = 0x300;
    lp.palNumEntries = 0;
    EXPECT_EQ(CreatePalette(&lp), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST_F(PaletteTest, SelectReturnsThePreviousPaletteAndRealizeMapsItsEntries) {
    HPALETTE pal = Make({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    HPALETTE old = SelectPalette(sdc, pal, FALSE);
    EXPECT_EQ(old, reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    EXPECT_EQ(RealizePalette(sdc), 3u);
    EXPECT_EQ(ScreenTest::At(0, 0), 0x123456u);  // true colour: realising changes nothing on screen
    EXPECT_FALSE(DeleteObject(Obj(pal)));      // still selected
    EXPECT_EQ(SelectPalette(sdc, old, FALSE), pal);
    EXPECT_TRUE(DeleteObject(Obj(pal)));
}

TEST_F(PaletteTest, DibPalColorsMapThroughTheSelectedPaletteOrTheDefault) {
    Dib dib = MakeHeader(4, 1, 8, 4);
    AddIndices(dib, {2, 0, 1, 7});
    dib.bits = {0, 1, 2, 3};
    MemoryBitmap target(sdc, 4, 1);
    // The default palette: index 2 is dark green, 0 black, 1 dark red, 7 light grey.
    ASSERT_EQ(SetDIBits(target.dc, target.bitmap, 0, 1, dib.bits.data(), dib.bmi(), DIB_PAL_COLORS), 1);
    EXPECT_EQ(target.At(0, 0), 0x008000u);
    EXPECT_EQ(target.At(1, 0), 0x000000u);
    EXPECT_EQ(target.At(2, 0), 0x800000u);
    EXPECT_EQ(target.At(3, 0), 0xC0C0C0u);
    // With a picture's own palette selected in the DC passed to SetDIBits; index 7 is beyond it.
    HPALETTE pal = Make({{10, 0, 0}, {0, 20, 0}, {0, 0, 30}});
    HPALETTE old = SelectPalette(sdc, pal, FALSE);
    RealizePalette(sdc);
    ASSERT_EQ(SetDIBits(sdc, target.bitmap, 0, 1, dib.bits.data(), dib.bmi(), DIB_PAL_COLORS), 1);
    EXPECT_EQ(target.At(0, 0), 0x00001Eu);
    EXPECT_EQ(target.At(1, 0), 0x0A0000u);
    EXPECT_EQ(target.At(2, 0), 0x001400u);
    EXPECT_EQ(target.At(3, 0), 0x000000u);
    SelectPalette(sdc, old, FALSE);
    DeleteObject(Obj(pal));
}

TEST_F(PaletteTest, PaletteIndexColoursUseTheSelectedPalette) {
    HPALETTE pal = Make({{9, 9, 9}, {200, 100, 50}});
    HPALETTE old = SelectPalette(sdc, pal, FALSE);
    SetPixel(sdc, 1, 1, PALETTEINDEX(1));
    EXPECT_EQ(At(1, 1), Px(200, 100, 50));
    SelectPalette(sdc, old, FALSE);
    DeleteObject(Obj(pal));
}

}  // namespace
