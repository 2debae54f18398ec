// A large bitmap made again at the size of one just deleted gets that one's memory back; it must
// still come out black wherever nothing has been drawn, whichever call reaches its pixels first.
#include <gtest/gtest.h>

#include <vector>

#include "gdi_fixture.h"

namespace {

using namespace win16::test;

constexpr int kSide = 512;  // 1 MB of pixels: large enough to be kept for reuse

// Leaves white memory behind for the next bitmap of the same size.
void MakeAndDeleteWhiteBitmap(HDC screenDC) {
    MemoryBitmap white(screenDC, kSide, kSide);
    PatBlt(white.dc, 0, 0, kSide, kSide, WHITENESS);
    ASSERT_EQ(GetPixel(white.dc, 7, 9), RGB(255, 255, 255));
}

// A packed 24-bit DIB of kSide x lines, every pixel red.
std::vector<uint8_t> RedDib(int lines) {
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(kSide) * 3 * lines);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = kSide;
    h->biHeight = lines;
    h->biPlanes = 1;
    h->biBitCount = 24;
    for (size_t i = sizeof(BITMAPINFOHEADER); i + 2 < dib.size(); i += 3) dib[i + 2] = 0xFF;
    return dib;
}

class BitmapReuseTest : public ScreenTest {};

TEST_F(BitmapReuseTest, ReusedMemoryReadsBlackThroughADC) {
    MakeAndDeleteWhiteBitmap(sdc);
    MemoryBitmap again(sdc, kSide, kSide);
    EXPECT_EQ(GetPixel(again.dc, 7, 9), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(again.dc, kSide - 1, kSide - 1), RGB(0, 0, 0));
}

TEST_F(BitmapReuseTest, PartialConversionLeavesTheRestBlack) {
    MakeAndDeleteWhiteBitmap(sdc);
    HBITMAP bitmap = CreateCompatibleBitmap(sdc, kSide, kSide);
    std::vector<uint8_t> dib = RedDib(kSide / 2);  // a picture of half the bitmap's height
    ASSERT_EQ(SetDIBits(sdc, bitmap, 0, kSide / 2, dib.data() + sizeof(BITMAPINFOHEADER),
                        reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS),
              kSide / 2);
    HDC dc = CreateCompatibleDC(sdc);
    HGDIOBJ old = SelectObject(dc, Obj(bitmap));
    int red = 0, black = 0, other = 0;
    for (int y = 0; y < kSide; y += 7) {
        COLORREF c = GetPixel(dc, 3, y);
        (c == RGB(255, 0, 0) ? red : c == RGB(0, 0, 0) ? black : other)++;
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(black, 0);
    EXPECT_EQ(other, 0) << "no white left over from the deleted bitmap";
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(Obj(bitmap));
}

TEST_F(BitmapReuseTest, WholeConversionWritesEveryPixel) {
    MakeAndDeleteWhiteBitmap(sdc);
    HBITMAP bitmap = CreateCompatibleBitmap(sdc, kSide, kSide);
    std::vector<uint8_t> dib = RedDib(kSide);
    ASSERT_EQ(SetDIBits(sdc, bitmap, 0, kSide, dib.data() + sizeof(BITMAPINFOHEADER),
                        reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS),
              kSide);
    HDC dc = CreateCompatibleDC(sdc);
    HGDIOBJ old = SelectObject(dc, Obj(bitmap));
    for (int y = 0; y < kSide; y += 31)
        for (int x = 0; x < kSide; x += 29) ASSERT_EQ(GetPixel(dc, x, y), RGB(255, 0, 0)) << x << "," << y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(Obj(bitmap));
}

}  // namespace

// A run-length picture of the bitmap's size clears only what its stream skips, instead of the
// whole reused bitmap first: the skipped pixels (after an early end of line, across deltas within
// a row and over rows, after the end of the picture or of the stream) must still be black.
TEST_F(BitmapReuseTest, RunLengthPictureLeavesWhatItSkipsBlack) {
    const std::vector<Rgb> table = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    struct Painted {
        int x, row, colour;  // row counted from the bottom, as the stream counts
    };
    struct Case {
        const char* name;
        DWORD compression;
        std::vector<uint8_t> stream;
        std::vector<Painted> painted;
    } cases[] = {
        {"RLE8: runs, a delta in the row, end of line, a delta over rows, end of picture",
         BI_RLE8,
         {4, 1, 0, 2, 5, 0, 2, 2, 0, 0, 0, 2, 3, 2, 3, 3, 0, 1},
         {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {9, 0, 2}, {10, 0, 2}, {3, 3, 3}, {4, 3, 3}, {5, 3, 3}}},
        {"RLE4: alternating run, end of line, an absolute run, then the stream just stops",
         BI_RLE4,
         {6, 0x12, 0, 0, 0, 4, 0x31, 0x23},
         {{0, 0, 1}, {1, 0, 2}, {2, 0, 1}, {3, 0, 2}, {4, 0, 1}, {5, 0, 2}, {0, 1, 3}, {1, 1, 1}, {2, 1, 2}, {3, 1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeAndDeleteWhiteBitmap(sdc);
        HBITMAP bitmap = CreateCompatibleBitmap(sdc, kSide, kSide);
        Dib dib = MakeHeader(kSide, kSide, c.compression == BI_RLE8 ? 8 : 4, static_cast<int>(table.size()), c.compression);
        dib.header().biSizeImage = static_cast<DWORD>(c.stream.size());
        AddColors(dib, table);
        ASSERT_EQ(SetDIBits(sdc, bitmap, 0, kSide, c.stream.data(), dib.bmi(), DIB_RGB_COLORS), kSide);
        HDC dc = CreateCompatibleDC(sdc);
        HGDIOBJ old = SelectObject(dc, Obj(bitmap));
        auto expected = [&](int x, int y) {
            for (const Painted& p : c.painted)
                if (p.x == x && kSide - 1 - p.row == y)
                    return RGB(table[p.colour].r, table[p.colour].g, table[p.colour].b);
            return RGB(0, 0, 0);
        };
        // The rows the stream reaches whole, then a sample of the rest.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; x += (y >= kSide - 5 ? 1 : 37)) ASSERT_EQ(GetPixel(dc, x, y), expected(x, y)) << x << "," << y;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(Obj(bitmap));
    }
}
