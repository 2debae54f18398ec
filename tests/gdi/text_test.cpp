// Text: one-bit glyphs in the text colour only, metrics of the dialog and system fonts, extents,
// and DrawText's layout (alignment, centring, word breaks, prefixes, DT_CALCRECT).
#include <set>
#include <string>

#include "gdi/gdi_fixture.h"

using namespace win16::test;

namespace {

// Draws and measures text on a screen DC, then reads pixels back to judge the result. Each test
// starts on a white screen with dialogFont created but not selected, so a test selects that font
// or the stock system font before measuring. Most expected positions come from GetTextExtent or
// GetTextMetrics on the same DC, so the font must be selected before those calls too. Colours and
// Count reduce a half-open rectangle of pixels to a set or a total.
class TextTest : public ScreenTest {
protected:
    HFONT dialogFont = nullptr;
    void SetUp() override {
        ScreenTest::SetUp();
        // A negative height asks for the character height without internal leading: -11 gives the
        // 13-pixel cell, 2 of it leading, that the metrics test expects.
        dialogFont = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS,
                                "MS Sans Serif");
        RECT all{0, 0, kW, kH};
        // Text is black by default, so on white every glyph pixel can be told from the background.
        FillRect(sdc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override {
        DeleteObject(Obj(dialogFont));
        ScreenTest::TearDown();
    }
    std::set<uint32_t> Colours(int l, int t, int r, int b) const {
        std::set<uint32_t> c;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) c.insert(At(x, y));
        return c;
    }
    long Count(uint32_t colour, int l = 0, int t = 0, int r = kW, int b = kH) const {
        long n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += At(x, y) == colour;
        return n;
    }
};

TEST_F(TextTest, GlyphsUseOnlyTheTextAndBackgroundColours) {
    SetTextColor(sdc, RGB(200, 0, 0));
    SetBkColor(sdc, RGB(0, 0, 200));
    for (HGDIOBJ font : {GetStockObject(SYSTEM_FONT), Obj(dialogFont)}) {
        SelectObject(sdc, font);
        TextOut(sdc, 2, 2, "Wag&g 0123", 10);
        std::set<uint32_t> seen = Colours(0, 0, kW, kH);
        // The set must match exactly, so one blended edge pixel would fail it. Pixels are
        // 0x00RRGGBB: RGB(200, 0, 0) reads back as 0xC80000.
        EXPECT_EQ(seen, (std::set<uint32_t>{0xFFFFFF, 0xC80000, 0x0000C8}));
        EXPECT_GT(Count(0xC80000), 40);
    }
}

TEST_F(TextTest, OpaqueBoxIsTheExtentTransparentLeavesTheBackground) {
    SelectObject(sdc, Obj(dialogFont));
    DWORD extent = GetTextExtent(sdc, "Hello", 5);
    // The extent packs the width in the low word and the height in the high word.
    int w = LOWORD(extent), h = HIWORD(extent);
    SetBkColor(sdc, RGB(0, 255, 0));
    TextOut(sdc, 3, 4, "Hello", 5);
    // The box covers exactly the extent: green or black inside, white outside.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool inside = x >= 3 && x < 3 + w && y >= 4 && y < 4 + h;
            if (inside) ASSERT_NE(At(x, y), 0xFFFFFFu) << x << "," << y;
            else ASSERT_EQ(At(x, y), 0xFFFFFFu) << x << "," << y;
        }
    RECT all{0, 0, kW, kH};
    // Wipes the green box, so that any green counted below could only come from the transparent
    // TextOut.
    FillRect(sdc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(sdc, TRANSPARENT);
    TextOut(sdc, 3, 4, "Hello", 5);
    EXPECT_EQ(Count(0x00FF00), 0);
    EXPECT_GT(Count(0x000000), 20);
}

TEST_F(TextTest, DialogFontMetricsSuitDialogUnits) {
    SelectObject(sdc, Obj(dialogFont));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(sdc, &tm));
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    // Cell height less internal leading gives back the 11 that SetUp asked for.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
    EXPECT_GE(tm.tmAveCharWidth, 5);
    EXPECT_LE(tm.tmAveCharWidth, 6);
    EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    // The extent's height is that of the whole cell, even for a low letter such as x.
    EXPECT_EQ(HIWORD(GetTextExtent(sdc, "x", 1)), 13);
    // Widths add up: the extent of a string is the sum of its characters' extents.
    EXPECT_EQ(LOWORD(GetTextExtent(sdc, "ab", 2)),
              LOWORD(GetTextExtent(sdc, "a", 1)) + LOWORD(GetTextExtent(sdc, "b", 1)));
}

TEST_F(TextTest, SystemFontIsBoldWithASixteenPixelCell) {
    SelectObject(sdc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(sdc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_GE(tm.tmAveCharWidth, 6);
    EXPECT_LE(tm.tmAveCharWidth, 8);
    // A fresh DC draws in the system font.
    HDC mem = CreateCompatibleDC(sdc);
    // Zeroed first, so a failed GetTextMetrics shows as height 0 and not as a stray value.
    TEXTMETRIC fresh{};
    GetTextMetrics(mem, &fresh);
    EXPECT_EQ(fresh.tmHeight, 16);
    DeleteDC(mem);
}

TEST_F(TextTest, TextIsClippedToTheClipRectangle) {
    // IntersectClipRect can only shrink the clip region; restoring the saved state brings the full
    // one back for the calls after it.
    SaveDC(sdc);
    IntersectClipRect(sdc, 0, 0, 10, kH);
    TextOut(sdc, 2, 2, "WWWWWWWW", 8);
    RestoreDC(sdc, -1);
    EXPECT_EQ(Count(0x000000, 10, 0, kW, kH), 0);
    EXPECT_GT(Count(0x000000, 0, 0, 10, kH), 0);
    // Far outside the screen: nothing drawn, nothing broken.
    TextOut(sdc, -30000, 30000, "W", 1);
    TextOut(sdc, 32000, -5, "WWWW", 4);
}

TEST_F(TextTest, Cp1252CharactersHaveGlyphs) {
    // The euro sign (0x80) and e-acute (0xE9) map to real glyphs, not the missing-glyph box.
    SelectObject(sdc, Obj(dialogFont));
    DWORD euro = GetTextExtent(sdc, "\x80", 1), e = GetTextExtent(sdc, "\xE9", 1), plain = GetTextExtent(sdc, "e", 1);
    // An accent leaves the advance unchanged, so e-acute must be as wide as a plain e.
    EXPECT_EQ(LOWORD(e), LOWORD(plain));
    EXPECT_GT(LOWORD(euro), 0);
}

struct AlignCase {
    UINT format;
    const char* name;
};

TEST_F(TextTest, DrawTextAlignsLeftCentreRightAndCentresVertically) {
    SelectObject(sdc, Obj(dialogFont));
    SetBkMode(sdc, TRANSPARENT);
    int w = LOWORD(GetTextExtent(sdc, "Hi", 2));
    const AlignCase cases[] = {{DT_LEFT, "left"}, {DT_CENTER, "centre"}, {DT_RIGHT, "right"}};
    for (const AlignCase& c : cases) {
        RECT all{0, 0, kW, kH};
        // Cleared for each case, or the previous alignment's glyphs would widen the bounds
        // measured below.
        FillRect(sdc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT r{10, 10, 50, 40};
        // Length -1 means up to the terminating null. DT_VCENTER takes effect only together with
        // DT_SINGLELINE.
        int height = DrawText(sdc, "Hi", -1, &r, c.format | DT_SINGLELINE | DT_VCENTER);
        EXPECT_EQ(height, 13) << c.name;
        // The bounds start inverted: if nothing is drawn, minX stays kW and the upper limit on it
        // fails.
        int minX = kW, maxX = -1, minY = kH, maxY = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (At(x, y) == 0) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
                                   maxY = std::max(maxY, y);
        // The rectangle is 40 wide. With w = 12, the text would start at 10, 24 or 38.
        int expectLeft = c.format == DT_LEFT ? 10 : c.format == DT_CENTER ? 10 + (40 - w) / 2 : 50 - w;
        EXPECT_GE(minX, expectLeft) << c.name;
        EXPECT_LE(maxX, expectLeft + w) << c.name;
        // Allows up to two blank columns between the cell's left edge and the first glyph's ink.
        EXPECT_LE(minX, expectLeft + 2) << c.name;
        // The line's cell starts at 10 + (30 - 13) / 2 = 18.
        EXPECT_GE(minY, 18) << c.name;
        EXPECT_LE(maxY, 18 + 13) << c.name;
    }
}

TEST_F(TextTest, DrawTextBreaksWordsAndHonoursLineFeeds) {
    SelectObject(sdc, Obj(dialogFont));
    int wordWidth = LOWORD(GetTextExtent(sdc, "word", 4));
    // Four spare pixels fit one word but not a second. The height starts at 0 because DT_CALCRECT
    // fills in the bottom.
    RECT r{0, 0, static_cast<int16_t>(wordWidth + 4), 0};
    // Three words, each alone on its line in a rectangle one word wide.
    EXPECT_EQ(DrawText(sdc, "word word word", -1, &r, DT_WORDBREAK | DT_CALCRECT), 3 * 13);
    EXPECT_EQ(r.bottom, 39);
    EXPECT_LE(r.right, wordWidth + 4);
    RECT wide{0, 0, 60, 0};
    // The carriage return and line feed together make one break; counted apart they would give
    // four lines, 52.
    EXPECT_EQ(DrawText(sdc, "a\nb\r\nc", -1, &wide, DT_CALCRECT), 3 * 13);
    RECT single{0, 0, 60, 0};
    EXPECT_EQ(DrawText(sdc, "a b c", -1, &single, DT_CALCRECT | DT_SINGLELINE), 13);
    EXPECT_EQ(single.right, LOWORD(GetTextExtent(sdc, "a b c", 5)));
}

TEST_F(TextTest, PrefixUnderlinesTheNextCharacterAndDoubleAmpersandIsLiteral) {
    SelectObject(sdc, Obj(dialogFont));
    SetBkMode(sdc, TRANSPARENT);
    RECT calc{0, 0, 60, 0};
    DrawText(sdc, "a&&b", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, LOWORD(GetTextExtent(sdc, "a&b", 3)));
    RECT noPrefix{0, 0, 60, 0};
    DrawText(sdc, "a&&b", -1, &noPrefix, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(noPrefix.right, LOWORD(GetTextExtent(sdc, "a&&b", 4)));

    TEXTMETRIC tm{};
    GetTextMetrics(sdc, &tm);
    RECT r{0, 0, 60, 20};
    DrawText(sdc, "&Ok", -1, &r, DT_SINGLELINE);
    // The text's top is row 0, so row tmAscent is the first below the baseline and the underline
    // is expected one row lower.
    int underlineRow = tm.tmAscent + 1;
    int oWidth = LOWORD(GetTextExtent(sdc, "O", 1));
    // Underline under the O only: a full run of black across its advance, nothing under the k.
    for (int x = 0; x < oWidth; ++x) EXPECT_EQ(At(x, underlineRow), 0u) << x;
    int kWidth = LOWORD(GetTextExtent(sdc, "k", 1));
    // The k may have a stray black pixel in this row; only an unbroken run would mean that the
    // underline went on.
    long underK = 0;
    for (int x = oWidth; x < oWidth + kWidth; ++x) underK += At(x, underlineRow) == 0;
    EXPECT_LT(underK, kWidth);
}

TEST_F(TextTest, ExtTextOutOpaqueFillsTheRectangleAndClips) {
    SelectObject(sdc, Obj(dialogFont));
    SetBkColor(sdc, RGB(0, 0, 255));
    RECT r{5, 5, 20, 15};
    // The text is wider than the 15-pixel rectangle, and its 13-pixel cell is taller than the 10
    // rows, so clipping is tested at the right and at the bottom.
    ExtTextOut(sdc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWWWW", 8, nullptr);
    ExpectUntouchedOutside(5, 5, 20, 15, 0xFFFFFF);
    EXPECT_GT(Count(0x0000FF, 5, 5, 20, 15), 0);
    EXPECT_GT(Count(0x000000, 5, 5, 20, 15), 0);
}

}  // namespace
