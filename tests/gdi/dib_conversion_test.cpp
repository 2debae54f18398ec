// SetDIBits and friends: every depth with RGB colour tables and palette indices, bottom-up and
// top-down, padded rows, bands of scan lines, headers that lie, and pictures by ImageMagick. The
// tables of depths and of ImageMagick's pictures run once for every way of converting rows this
// processor has, each compared byte for byte with the plain loops.
#include <cstring>

#include "gdi/gdi_fixture.h"
#include "gdi/row_paths.h"
#include "support/imagemagick.h"

using namespace win16::test;

namespace {

// Black and white come first because a 1-bit picture uses only entries 0 and 1. The last entry has
// three different channel values, so a swap of red and blue, which would leave the greys
// unchanged, shows up there.
const std::vector<Rgb> kColors = {
    {0, 0, 0},       {255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
    {0, 255, 255},   {255, 0, 255},   {128, 0, 0},   {0, 128, 0},   {0, 0, 128},     {128, 128, 0},
    {0, 128, 128},   {128, 0, 128},   {192, 192, 192}, {10, 20, 30},
};

// Gives a colour in the form At() reports pixels, red in the high byte: {255, 0, 0} is expected as
// 0xFF0000.
uint32_t ColorPx(const Rgb& c) { return Px(c.r, c.g, c.b); }

// Builds the expected picture with the top row first, whatever order the file's rows will have.
// Cells are colour table indices, except at 24 bits, where there is no table and they are the
// colours themselves. 8-bit pictures also stay within indices 0 to 15, since kColors has 16
// entries.
std::vector<std::vector<uint32_t>> Grid(int w, int h, int bits) {
    std::vector<std::vector<uint32_t>> g(h, std::vector<uint32_t>(w));
    int n = bits == 1 ? 2 : 16;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With 16 colours row 0 runs 0, 3, 6, 9, 12 and row 1 starts 7, 10, 13, so neighbours
            // differ and a shifted or flipped row is noticed. With 2 colours this becomes a
            // checkerboard.
            uint32_t index = static_cast<uint32_t>(x * 3 + y * 7) % n;
            g[y][x] = bits == 24 ? ColorPx(kColors[index]) : index;
        }
    return g;
}

class DibTest : public ScreenTest {};

// One combination to convert: bits per pixel, row order, and whether the colour table holds RGB
// values or palette indices.
struct DepthCase {
    int bits;
    bool topDown;
    UINT use;
};

class DibDepthTest : public DibTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DibDepthTest, EveryPixelComesOutOfTheColourTable) {
    const DepthCase c = GetParam();
    const int w = 5, h = 3;  // odd width: padded rows at every depth
    auto grid = Grid(w, h, c.bits);
    // The number of colour table entries: 2 at 1 bit, none at 24 bits, 16 otherwise.
    int n = c.bits == 1 ? 2 : c.bits == 24 ? 0 : 16;
    Dib dib = MakeHeader(w, c.topDown ? -h : h, c.bits, n);
    // A negative height in the header marks a top-down picture, so PackRows must be given the same
    // order. Five pixels take 15 bytes at 24 bits and are padded to 16; at 4 bits they take 3
    // bytes, padded to 4.
    dib.bits = PackRows(grid, c.bits, c.topDown);

    MemoryBitmap target(sdc, w, h);
    // Palette indices go through a logical palette whose entry i holds colour n-1-i, so that the
    // table maps index i to entry n-1-i and back to colour i.
    HPALETTE pal = nullptr;
    HPALETTE oldPal = nullptr;
    if (c.use == DIB_PAL_COLORS) {
        // LOGPALETTE already contains one entry, so the buffer has room for the 16 written here
        // and one to spare.
        std::vector<uint8_t> buf(sizeof(LOGPALETTE) + 16 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 16;
        for (int i = 0; i < 16; ++i) {
            // With n = 2, entry 0 gets colour 1, entry 1 gets colour 0, and entries from 2 on
            // would index below zero, so they fall back to colour 0. At 24 bits n is 0 and 16
            // takes its place.
            const Rgb& col = kColors[(n ? n : 16) - 1 - i < 0 ? 0 : ((n ? n : 16) - 1 - i)];
            lp->palPalEntry[i] = {col.r, col.g, col.b, 0};
        }
        pal = CreatePalette(lp);
        // The palette goes into the same DC that SetDIBits is given below, because palette indices
        // in a colour table are resolved through that DC's palette.
        oldPal = SelectPalette(target.dc, pal, FALSE);
        RealizePalette(target.dc);
        std::vector<WORD> indices;
        // For n = 16 index 3 names palette entry 12, which holds colour 15 - 12 = 3. Code that
        // took the indices for colours, or skipped this table, would give reversed colours. At 24
        // bits the table stays empty.
        for (int i = 0; i < n; ++i) indices.push_back(static_cast<WORD>(n - 1 - i));
        AddIndices(dib, indices);
    } else {
        AddColors(dib, std::vector<Rgb>(kColors.begin(), kColors.begin() + n));
    }
    // Result of the pass whose paths are 0, against which the other passes are compared. That set
    // therefore has to come first in RowPathSets(); otherwise they would be compared with an empty
    // vector.
    std::vector<uint32_t> plain;
    for (const RowPathSet& set : RowPathSets()) {
        SCOPED_TRACE(set.name);
        RowPathsAllowed allowed(set.paths);
        // All passes share one bitmap. Without this fill, a pass that left pixels unwritten would
        // still show the right ones from the pass before.
        PatBlt(target.dc, 0, 0, w, h, WHITENESS);
        ASSERT_EQ(SetDIBits(target.dc, target.bitmap, 0, h, dib.bits.data(), dib.bmi(), c.use), h);
        std::vector<uint32_t> got = BitmapPixels(target.dc, w, h);
        if (set.paths != 0) {
            EXPECT_EQ(FirstDifference(got, plain, w), "") << "bits " << c.bits;
            continue;
        }
        plain = got;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Only the plain pass is checked against the grid. The others must equal it, so
                // they are held to the same pixels indirectly.
                uint32_t expect = c.bits == 24 ? grid[y][x] : ColorPx(kColors[grid[y][x]]);
                EXPECT_EQ(target.At(x, y), expect) << "bits " << c.bits << " at " << x << "," << y;
                EXPECT_EQ(got[static_cast<size_t>(y) * w + x], expect) << "copied out, at " << x << "," << y;
            }
    }
    // The old palette goes back first, so that the one being deleted is no longer selected in a
    // DC.
    if (pal) {
        SelectPalette(target.dc, oldPal, FALSE);
        DeleteObject(Obj(pal));
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, DibDepthTest,
                         ::testing::Values(DepthCase{1, false, DIB_RGB_COLORS}, DepthCase{1, true, DIB_RGB_COLORS},
                                           DepthCase{4, false, DIB_RGB_COLORS}, DepthCase{4, true, DIB_RGB_COLORS},
                                           DepthCase{8, false, DIB_RGB_COLORS}, DepthCase{8, true, DIB_RGB_COLORS},
                                           DepthCase{24, false, DIB_RGB_COLORS}, DepthCase{24, true, DIB_RGB_COLORS},
                                           DepthCase{1, false, DIB_PAL_COLORS}, DepthCase{1, true, DIB_PAL_COLORS},
                                           DepthCase{4, false, DIB_PAL_COLORS}, DepthCase{4, true, DIB_PAL_COLORS},
                                           DepthCase{8, false, DIB_PAL_COLORS}, DepthCase{8, true, DIB_PAL_COLORS},
                                           DepthCase{24, false, DIB_PAL_COLORS}));

TEST_F(DibTest, HandMadeFourBitBottomUpPicture) {
    // 3 x 2 pixels, 4 bits: bottom row first. Bottom row: colours 1 2 3, top row: 0 1 0.
    Dib dib = MakeHeader(3, 2, 4, 4);
    AddColors(dib, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
    // The high four bits are the left pixel: 0x12, 0x30 reads 1, 2, 3 and an unused 0. Three
    // pixels need 2 bytes, and two more pad the row to 4.
    dib.bits = {0x12, 0x30, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    MemoryBitmap target(sdc, 3, 2);
    ASSERT_EQ(SetDIBits(target.dc, target.bitmap, 0, 2, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(target.At(0, 0), 0x000000u);
    EXPECT_EQ(target.At(1, 0), 0xFF0000u);
    EXPECT_EQ(target.At(2, 0), 0x000000u);
    EXPECT_EQ(target.At(0, 1), 0xFF0000u);
    EXPECT_EQ(target.At(1, 1), 0x00FF00u);
    EXPECT_EQ(target.At(2, 1), 0x0000FFu);
}

TEST_F(DibTest, BandsOfScanLinesCountFromTheBottom) {
    const int w = 4, h = 4;
    auto grid = Grid(w, h, 8);
    Dib dib = MakeHeader(w, h, 8, 16);
    AddColors(dib, kColors);
    // Four 8-bit pixels fill exactly 4 bytes, so there is no padding and scan line n starts at
    // byte 4n: the offset 4 below is scan 1 and the offset 12 is scan 3, the top row.
    dib.bits = PackRows(grid, 8, false);
    MemoryBitmap target(sdc, w, h);
    PatBlt(target.dc, 0, 0, w, h, WHITENESS);
    // Scan lines 1 and 2 from the bottom: the buffer starts with scan 1. They are rows 2 and 1.
    EXPECT_EQ(SetDIBits(target.dc, target.bitmap, 1, 2, dib.bits.data() + 4, dib.bmi(), DIB_RGB_COLORS), 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t expect = (y == 1 || y == 2) ? ColorPx(kColors[grid[y][x]]) : 0xFFFFFF;
            EXPECT_EQ(target.At(x, y), expect) << x << "," << y;
        }
    // A band reaching past the top is cut to the picture; one starting beyond it sets nothing.
    EXPECT_EQ(SetDIBits(target.dc, target.bitmap, 3, 10, dib.bits.data() + 12, dib.bmi(), DIB_RGB_COLORS), 1);
    // Scan lines count from 0, so in a picture 4 high the last is 3 and a start of 4 is already
    // outside.
    EXPECT_EQ(SetDIBits(target.dc, target.bitmap, 4, 1, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS), 0);
}

TEST_F(DibTest, IndicesBeyondTheColourTableAreBlack) {
    // 8 bits a pixel but only 2 colours: indices 2 and 200 have no colour.
    Dib dib = MakeHeader(4, 1, 8, 2);
    AddColors(dib, {{255, 0, 0}, {0, 0, 255}});
    dib.bits = {0, 1, 2, 200};
    MemoryBitmap target(sdc, 4, 1);
    // On a white bitmap, black at the last two pixels proves that they were written and not
    // skipped.
    PatBlt(target.dc, 0, 0, 4, 1, WHITENESS);
    ASSERT_EQ(SetDIBits(target.dc, target.bitmap, 0, 1, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(target.At(0, 0), 0xFF0000u);
    EXPECT_EQ(target.At(1, 0), 0x0000FFu);
    EXPECT_EQ(target.At(2, 0), 0x000000u);
    EXPECT_EQ(target.At(3, 0), 0x000000u);
}

TEST_F(DibTest, PictureLargerThanTheBitmapFillsItFromTheTopLeft) {
    const int w = 9, h = 7;
    auto grid = Grid(w, h, 8);
    Dib dib = MakeHeader(w, h, 8, 16);
    AddColors(dib, kColors);
    dib.bits = PackRows(grid, 8, false);
    MemoryBitmap target(sdc, 5, 3);
    // The result counts the picture's scan lines, 7, not the 3 rows that fit. As the rows are
    // stored bottom-up, the top three that remain visible are the last ones in the buffer.
    EXPECT_EQ(SetDIBits(target.dc, target.bitmap, 0, h, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS), h);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(target.At(x, y), ColorPx(kColors[grid[y][x]])) << x << "," << y;
}

TEST_F(DibTest, HeadersGdiCannotDrawAreRefused) {
    MemoryBitmap target(sdc, 4, 4);
    std::vector<uint8_t> bits(64, 0);
    struct Bad {
        int w, h, bits;
        DWORD compression;
        DWORD size;
    };
    // Each case spoils one thing: a zero or negative size, an unsupported depth, an unknown
    // compression, RLE8 at 4 bits or top-down, and a header size of 20, below the 40 bytes of
    // BITMAPINFOHEADER.
    const Bad cases[] = {
        {0, 4, 8, BI_RGB, 40},   {4, 0, 8, BI_RGB, 40},  {-4, 4, 8, BI_RGB, 40}, {4, 4, 16, BI_RGB, 40},
        {4, 4, 3, BI_RGB, 40},   {4, 4, 8, 7, 40},       {4, 4, 4, BI_RLE8, 40}, {4, -4, 8, BI_RLE8, 40},
        {4, 4, 8, BI_RGB, 20},
    };
    for (const Bad& b : cases) {
        Dib dib = MakeHeader(b.w, b.h, b.bits, 0, b.compression);
        dib.header().biSize = b.size;
        // A compressed picture has to state its data size, so a non-zero value keeps the RLE8
        // cases from being refused merely for lacking one.
        dib.header().biSizeImage = 16;
        AddColors(dib, std::vector<Rgb>(256, Rgb{1, 2, 3}));
        EXPECT_EQ(SetDIBits(target.dc, target.bitmap, 0, 4, bits.data(), dib.bmi(), DIB_RGB_COLORS), 0)
            << b.w << "x" << b.h << " bits " << b.bits;
    }
    // This header is a good one, so each refusal below comes from the single bad argument: no
    // bits, no bitmap, or a colour usage that is neither DIB_RGB_COLORS nor DIB_PAL_COLORS.
    Dib ok = MakeHeader(4, 4, 8, 0);
    AddColors(ok, std::vector<Rgb>(256, Rgb{1, 2, 3}));
    EXPECT_EQ(SetDIBits(target.dc, target.bitmap, 0, 4, nullptr, ok.bmi(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(target.dc, nullptr, 0, 4, bits.data(), ok.bmi(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(target.dc, target.bitmap, 0, 4, bits.data(), ok.bmi(), 7), 0);
}

// Colours between black and white must end as one of the two: grey 200 becomes white and grey 40
// black. The exact threshold between them is not fixed here.
TEST_F(DibTest, MonochromeBitmapKeepsBlackAndWhite) {
    Dib dib = MakeHeader(4, 1, 8, 4);
    AddColors(dib, {{0, 0, 0}, {255, 255, 255}, {200, 200, 200}, {40, 40, 40}});
    dib.bits = {0, 1, 2, 3};
    MemoryBitmap target(sdc, 4, 1, /*mono=*/true);
    BITMAP bm{};
    ASSERT_EQ(GetObject(Obj(target.bitmap), sizeof bm, &bm), static_cast<int>(sizeof bm));
    // Confirms that the target really has one bit per pixel; on a colour bitmap the greys would
    // test something else.
    EXPECT_EQ(bm.bmBitsPixel, 1);
    ASSERT_EQ(SetDIBits(target.dc, target.bitmap, 0, 1, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(target.At(0, 0), 0x000000u);
    EXPECT_EQ(target.At(1, 0), 0xFFFFFFu);
    EXPECT_EQ(target.At(2, 0), 0xFFFFFFu);
    EXPECT_EQ(target.At(3, 0), 0x000000u);
}

TEST_F(DibTest, CreateDIBitmapAndSetDIBitsToDevice) {
    const int w = 3, h = 2;
    auto grid = Grid(w, h, 24);
    Dib dib = MakeHeader(w, h, 24, 0);
    dib.bits = PackRows(grid, 24, false);
    // The header is passed twice: first for the size of the new bitmap, then, within the
    // BITMAPINFO, to describe the data. CBM_INIT makes the call fill the bitmap from that data.
    HBITMAP hbm = CreateDIBitmap(sdc, &dib.header(), CBM_INIT, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS);
    ASSERT_NE(hbm, nullptr);
    HDC mem = CreateCompatibleDC(sdc);
    HGDIOBJ old = SelectObject(mem, Obj(hbm));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = GetPixel(mem, x, y);
            // A COLORREF keeps red in its low byte, the reverse of the grid's values, so the
            // channels are taken apart and repacked.
            EXPECT_EQ(Px(GetRValue(c), GetGValue(c), GetBValue(c)), grid[y][x]);
        }
    SelectObject(mem, old);
    DeleteObject(Obj(hbm));
    DeleteDC(mem);

    // Straight to the screen at (10, 20), partly off its left edge.
    EXPECT_EQ(SetDIBitsToDevice(sdc, 10, 20, w, h, 0, 0, 0, h, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_EQ(At(10 + x, 20 + y), grid[y][x]);
    // This has to precede the next call, which draws in the screen's corner, outside this
    // rectangle.
    ExpectUntouchedOutside(10, 20, 10 + w, 20 + h);
    SetDIBitsToDevice(sdc, -2, -1, w, h, 0, 0, 0, h, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS);
    // With the picture at (-2, -1), its pixel (2, 1) is the only one left on the screen and lands
    // at (0, 0).
    EXPECT_EQ(At(0, 0), grid[1][2]);
}

// The converter options, the number of different colours in the generated picture, and the bit
// depth the resulting file must have.
struct MagickCase {
    const char* options;
    int colours;
    int expectBits;
};

class MagickTest : public DibTest, public ::testing::WithParamInterface<MagickCase> {};

TEST_P(MagickTest, PicturesWrittenByImageMagickConvertExactly) {
    if (ImageMagickConverter().empty()) GTEST_SKIP() << "ImageMagick is not installed";
    const MagickCase c = GetParam();
    const int w = 13, h = 7;
    std::vector<uint32_t> pixels(w * h);
    for (int i = 0; i < w * h; ++i) {
        // The row number i / w is needed for variety: with 40 colours i * 5 alone yields just 8
        // values, while adding the row reaches all 40. Pixel 13, the first of row 1, gets (65 + 1)
        // % 40 = 26.
        int k = (i * 5 + i / w) % c.colours;
        pixels[i] = c.colours <= 16 ? ColorPx(kColors[k % 16]) : Px(k * 37 % 256, k * 91 % 256, k * 13 % 256);
    }
    std::vector<uint8_t> decoded;
    std::vector<uint8_t> file = ConvertToBmp(pixels, w, h, c.options, decoded);
    // The two headers take 14 + 40 = 54 bytes. Stopping here keeps the copy of the file header
    // below from reading past a short or empty result.
    ASSERT_GT(file.size(), 54u);
    ASSERT_EQ(decoded.size(), static_cast<size_t>(w * h * 3));
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, file.data(), sizeof fh);
    // The header after the 14-byte file header, copied to an aligned block.
    std::vector<uint8_t> info(file.begin() + sizeof(BITMAPFILEHEADER), file.begin() + fh.bfOffBits);
    // The copied block runs up to bfOffBits, so any colour table follows the header in it. The
    // pointer is valid only while `info` lives.
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    // Makes sure that the file exercises the intended depth, since the converter chooses it from
    // the options and the colours.
    ASSERT_EQ(bmi->bmiHeader.biBitCount, c.expectBits) << c.options;
    std::vector<uint32_t> plain;
    for (const RowPathSet& set : RowPathSets()) {
        SCOPED_TRACE(set.name);
        RowPathsAllowed allowed(set.paths);
        MemoryBitmap target(sdc, w, h);
        ASSERT_EQ(SetDIBits(target.dc, target.bitmap, 0, h, file.data() + fh.bfOffBits, bmi, DIB_RGB_COLORS), h);
        std::vector<uint32_t> got = BitmapPixels(target.dc, w, h);
        if (set.paths != 0) {
            EXPECT_EQ(FirstDifference(got, plain, w), "") << c.options;
            continue;
        }
        plain = got;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Expected values come from `decoded`, three bytes per pixel with the top row
                // first: pixel (2, 1) starts at byte (13 + 2) * 3 = 45.
                const uint8_t* p = &decoded[(y * w + x) * 3];
                ASSERT_EQ(target.At(x, y), Px(p[0], p[1], p[2])) << c.options << " at " << x << "," << y;
                ASSERT_EQ(got[static_cast<size_t>(y) * w + x], Px(p[0], p[1], p[2])) << "copied out";
            }
    }
}

// Nine colours are too many for 1 bit but fit 4, and 40 exceed the 16 that 4 bits can index, so
// they need 8. The RLE case feeds compressed rows through the same checks.
INSTANTIATE_TEST_SUITE_P(Bmp3, MagickTest,
                         ::testing::Values(MagickCase{"-type Palette -colors 2", 2, 1},
                                           MagickCase{"-type Palette -colors 16", 9, 4},
                                           MagickCase{"-type Palette", 40, 8},
                                           MagickCase{"-compress RLE -type Palette", 40, 8},
                                           MagickCase{"-type TrueColor", 40, 24}));

}  // namespace
