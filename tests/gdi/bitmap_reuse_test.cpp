// A large bitmap made again at the size of one just deleted gets that one's memory back; it must
// still come out black wherever nothing has been drawn, whichever call reaches its pixels first.
#include <gtest/gtest.h>

#include <vector>

#include "gdi/pixel_pool.h"
#include "gdi/plain_rle.h"
#include "gdi/row_paths.h"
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
// a row and over rows, after the end of the picture or of the stream) must still be black, by
// every way of converting rows the processor has (the plain loops: the in-place decoder).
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
    for (const RowPathSet& set : RowPathSets())
    for (const Case& c : cases) {
        SCOPED_TRACE(set.name + ": " + c.name);
        RowPathsAllowed allowed(set.paths);
        MakeAndDeleteWhiteBitmap(sdc);
        const long reusedBefore = win16::gdi::PixelPoolState().reused;
        HBITMAP bitmap = CreateCompatibleBitmap(sdc, kSide, kSide);
        ASSERT_EQ(win16::gdi::PixelPoolState().reused, reusedBefore + 1) << "the bitmap got fresh memory";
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

// Random run-length streams into reused memory (where the decoder writes short runs whole and
// relies on clearing what it skips) and into fresh memory (half as high: too small to be kept for
// reuse) against the plain decoding above: runs and absolute runs of every length, cut at the
// right edge, deltas within a row and over rows, ends of line anywhere, an end of picture, a
// stream that just stops (in the middle of a run, too). Each once for every way of converting
// rows the processor has, the in-place decoder's (the plain loops) first, byte for byte the same
// as that.
TEST_F(BitmapReuseTest, RandomRunLengthStreamsIntoReusedMemoryDecodeAsPlainly) {
    constexpr int kSize = 256;  // 256 KB of pixels: kept for reuse
    std::vector<Rgb> table;
    for (int i = 0; i < 256; ++i)
        table.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
    for (DWORD compression : {DWORD{BI_RLE8}, DWORD{BI_RLE4}}) {
        const bool rle4 = compression == BI_RLE4;
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE((rle4 ? "RLE4 seed " : "RLE8 seed ") + std::to_string(seed));
            uint32_t s = seed * 2654435761u;
            auto rnd = [&](uint32_t n) {
                s = s * 1103515245u + 12345u;
                return (s >> 8) % n;
            };
            std::vector<uint8_t> stream;
            int rows = 0;
            const int stopRow = seed % 3 == 0 ? static_cast<int>(rnd(kSize)) : kSize;
            while (rows < stopRow) {
                const uint32_t kind = rnd(20);
                if (kind < 9) {  // an encoded run, now and then long (past the right edge)
                    stream.push_back(static_cast<uint8_t>(1 + rnd(kind == 0 ? 255 : 24)));
                    stream.push_back(static_cast<uint8_t>(rnd(256)));
                } else if (kind < 16) {  // an absolute run, padded to 16 bits
                    const int n = 3 + static_cast<int>(rnd(kind == 9 ? 200 : 22));
                    stream.push_back(0);
                    stream.push_back(static_cast<uint8_t>(n));
                    const int bytes = rle4 ? (n + 1) / 2 : n;
                    for (int k = 0; k < bytes + (bytes & 1); ++k) stream.push_back(static_cast<uint8_t>(rnd(256)));
                } else if (kind < 18) {  // a delta
                    const int dy = static_cast<int>(rnd(3));
                    stream.insert(stream.end(), {0, 2, static_cast<uint8_t>(rnd(30)), static_cast<uint8_t>(dy)});
                    rows += dy;
                } else {  // an end of line, wherever the row is
                    stream.insert(stream.end(), {0, 0});
                    ++rows;
                }
            }
            if (seed % 3 == 0) stream.insert(stream.end(), {0, 1});
            if (seed % 3 == 1) stream.resize(stream.size() * 3 / 4 + 1);  // stops anywhere
            Dib dib = MakeHeader(kSize, kSize, rle4 ? 4 : 8, rle4 ? 16 : 256, compression);
            dib.header().biSizeImage = static_cast<DWORD>(stream.size());
            AddColors(dib, std::vector<Rgb>(table.begin(), table.begin() + (rle4 ? 16 : 256)));
            for (const bool reused : {true, false}) {
                SCOPED_TRACE(reused ? "reused memory" : "fresh memory");
                const int height = reused ? kSize : kSize / 2;
                const std::vector<int> painted = PlainRle(stream, rle4, kSize, height);
                std::vector<uint32_t> plain;
                for (const RowPathSet& set : RowPathSets()) {
                    SCOPED_TRACE(set.name);
                    RowPathsAllowed allowed(set.paths);
                    if (reused) {  // white memory of this size left behind, for the bitmap below
                        MemoryBitmap white(sdc, kSize, kSize);
                        PatBlt(white.dc, 0, 0, kSize, kSize, WHITENESS);
                    }
                    const long reusedBefore = win16::gdi::PixelPoolState().reused;
                    HBITMAP bitmap = CreateCompatibleBitmap(sdc, kSize, height);
                    ASSERT_EQ(win16::gdi::PixelPoolState().reused, reusedBefore + (reused ? 1 : 0));
                    dib.header().biHeight = height;
                    ASSERT_EQ(SetDIBits(sdc, bitmap, 0, height, stream.data(), dib.bmi(), DIB_RGB_COLORS), height);
                    HDC dc = CreateCompatibleDC(sdc);
                    HGDIOBJ old = SelectObject(dc, Obj(bitmap));
                    const std::vector<uint32_t> got = BitmapPixels(dc, kSize, height);
                    long differ = 0, drawn = 0;
                    for (int py = 0; py < height; ++py)
                        for (int px = 0; px < kSize; ++px) {
                            const int index = painted[static_cast<size_t>(height - 1 - py) * kSize + px];
                            drawn += index >= 0;
                            const uint32_t want = index < 0 ? 0 : Px(table[index].r, table[index].g, table[index].b);
                            if (got[static_cast<size_t>(py) * kSize + px] != want && differ++ < 5)
                                ADD_FAILURE() << "at " << px << "," << py;
                        }
                    EXPECT_EQ(differ, 0);
                    EXPECT_GT(drawn, kSize) << "a stream that draws next to nothing tests little";
                    if (set.paths == 0)
                        plain = got;
                    else
                        EXPECT_EQ(FirstDifference(got, plain, kSize), "");
                    SelectObject(dc, old);
                    DeleteDC(dc);
                    DeleteObject(Obj(bitmap));
                }
            }
        }
    }
}

// Memory left by a picture as wide as the bitmap, made again for a picture that covers less of
// it: narrower, shorter, a band of its scans, top-down, run-length, into a monochrome bitmap.
// Every pixel the picture does not cover reads as a new bitmap's, black, never the old picture.
TEST_F(BitmapReuseTest, PicturesCoveringLessLeaveTheRestBlack) {
    struct Case {
        const char* name;
        int bits;
        int width, height;  // the picture's; the bitmap is kSide x kSide
        UINT firstScan, lines;
        bool topDown = false;
        DWORD compression = BI_RGB;
        bool mono = false;
    } cases[] = {
        {"24 bits, 300 wide", 24, 300, kSide, 0, kSide},
        {"8 bits, one column narrower", 8, kSide - 1, kSide, 0, kSide},
        {"4 bits, 257 wide", 4, 257, kSide, 0, kSide},
        {"1 bit, 100 wide", 1, 100, kSide, 0, kSide},
        {"8 bits, as wide, 200 rows", 8, kSide, 200, 0, 200},
        {"8 bits, as wide, scans 100 to 199", 8, kSide, kSide, 100, 100},
        {"8 bits, 400 wide, top-down", 8, 400, kSide, 0, kSide, true},
        {"RLE8, 300 wide", 8, 300, kSide, 0, kSide, false, BI_RLE8},
        {"8 bits, 300 wide, into a monochrome bitmap", 8, 300, kSide, 0, kSide, false, BI_RGB, true},
        {"8 bits, wider than the bitmap (all of it covered)", 8, kSide + 88, kSide, 0, kSide},
    };
    // Index i: white for odd i, else a colour.
    std::vector<Rgb> table;
    for (int i = 0; i < 256; ++i)
        table.push_back(i & 1 ? Rgb{255, 255, 255}
                              : Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(200 - i / 2), 90});
    auto index = [](int x, int row, int bits) {
        return (x * 3 + row * 5 + 1) % (bits == 1 ? 2 : bits == 4 ? 16 : 256);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {  // a picture as wide as the bitmap, in memory the next bitmap gets
            MemoryBitmap wide(sdc, kSide, kSide);
            std::vector<uint8_t> dib = RedDib(kSide);
            ASSERT_EQ(SetDIBits(sdc, wide.bitmap, 0, kSide, dib.data() + sizeof(BITMAPINFOHEADER),
                                reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS),
                      kSide);
        }
        const long reusedBefore = win16::gdi::PixelPoolState().reused;
        MemoryBitmap target(sdc, kSide, kSide, c.mono);
        ASSERT_EQ(win16::gdi::PixelPoolState().reused, reusedBefore + 1) << "the bitmap got fresh memory";

        // The picture, top row first: grid[row][x] is an index (24 bits: its colour).
        std::vector<std::vector<uint32_t>> grid(c.height, std::vector<uint32_t>(c.width));
        for (int row = 0; row < c.height; ++row)
            for (int x = 0; x < c.width; ++x) {
                const int i = index(x, row, c.bits);
                grid[row][x] = c.bits == 24 ? Px(table[i].r, table[i].g, table[i].b) : static_cast<uint32_t>(i);
            }
        const int colours = c.bits == 24 ? 0 : 1 << c.bits;
        Dib dib = MakeHeader(c.width, c.topDown ? -c.height : c.height, c.bits, colours, c.compression);
        AddColors(dib, std::vector<Rgb>(table.begin(), table.begin() + colours));
        std::vector<uint8_t> bits;
        if (c.compression == BI_RLE8) {  // each row as absolute runs of up to 254 pixels
            for (int row = c.height - 1; row >= 0; --row) {
                for (int x = 0; x < c.width; x += 254) {
                    const int n = std::min(254, c.width - x);
                    bits.insert(bits.end(), {0, static_cast<uint8_t>(n)});
                    for (int k = 0; k < n; ++k) bits.push_back(static_cast<uint8_t>(grid[row][x + k]));
                    if (n & 1) bits.push_back(0);
                }
                bits.insert(bits.end(), {0, 0});
            }
            bits.insert(bits.end(), {0, 1});
            dib.header().biSizeImage = static_cast<DWORD>(bits.size());
        } else {
            bits = PackRows(grid, c.bits, c.topDown);
            const size_t stride = (static_cast<size_t>(c.width) * c.bits + 31) / 32 * 4;
            bits.erase(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(stride * c.firstScan));
        }
        ASSERT_EQ(SetDIBits(target.dc, target.bitmap, c.firstScan, c.lines, bits.data(), dib.bmi(), DIB_RGB_COLORS),
                  static_cast<int>(c.lines));

        // Scans count from the bottom of a bottom-up picture; its top row lands on row 0.
        const std::vector<uint32_t> got = BitmapPixels(target.dc, kSide, kSide);
        long wrong = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const long long scan = c.topDown ? y : c.height - 1 - y;
                const bool covered = x < c.width && y < c.height && scan >= c.firstScan && scan < c.firstScan + c.lines;
                uint32_t want = 0;
                if (covered) {
                    const uint32_t v = grid[y][x];
                    want = c.bits == 24 ? v : Px(table[v].r, table[v].g, table[v].b);
                    if (c.mono)  // white from a sum of the three of 384 on
                        want = (want >> 16) + ((want >> 8) & 0xFF) + (want & 0xFF) >= 384 ? 0xFFFFFF : 0;
                }
                const uint32_t have = got[static_cast<size_t>(y) * kSide + x];
                if (have != want && wrong++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << have << ", not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}
