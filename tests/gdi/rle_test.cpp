// BI_RLE8 and BI_RLE4 streams through SetDIBits: encoded runs, absolute runs with their padding,
// end of line, delta, end of bitmap, and streams that run past their end or past the bitmap.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_fixture.h"
#include "gdi/plain_rle.h"
#include "gdi/row_paths.h"

using namespace win16::test;

namespace {

const std::vector<Rgb> kTable = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                 {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128}};
constexpr uint32_t W = 0xFFFFFF;  // pixels the stream leaves alone keep the white fill

uint32_t C(int i) { return Px(kTable[i].r, kTable[i].g, kTable[i].b); }

class RleTest : public ScreenTest {
protected:
    // Decodes `stream` (exactly biSizeImage bytes, in its own block) into a white w x h bitmap
    // and returns its pixels, top row first.
    std::vector<uint32_t> Decode(int w, int h, DWORD compression, const std::vector<uint8_t>& stream, int* result = nullptr) {
        Dib dib = MakeHeader(w, h, compression == BI_RLE8 ? 8 : 4, static_cast<int>(kTable.size()), compression);
        dib.header().biSizeImage = static_cast<DWORD>(stream.size());
        AddColors(dib, kTable);
        auto bits = std::make_unique<uint8_t[]>(stream.size() ? stream.size() : 1);
        if (!stream.empty()) std::memcpy(bits.get(), stream.data(), stream.size());
        MemoryBitmap target(sdc, w, h);
        PatBlt(target.dc, 0, 0, w, h, WHITENESS);
        int r = SetDIBits(target.dc, target.bitmap, 0, h, bits.get(), dib.bmi(), DIB_RGB_COLORS);
        if (result) *result = r;
        std::vector<uint32_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(target.At(x, y));
        return out;
    }
};

TEST_F(RleTest, Rle8RunsAbsoluteEndOfLineDeltaAndEnd) {
    const std::vector<uint8_t> stream = {
        0x03, 0x01,                    // bottom row: three pixels of colour 1
        0x00, 0x00,                    // end of line
        0x00, 0x03, 0x02, 0x03, 0x04,  // absolute run of three: 2 3 4
        0x00,                          // its padding to 16 bits
        0x00, 0x00,                    // end of line
        0x00, 0x02, 0x02, 0x00,        // delta: two to the right
        0x01, 0x05,                    // one pixel of colour 5
        0x00, 0x01,                    // end of bitmap
    };
    int result = 0;
    std::vector<uint32_t> px = Decode(4, 3, BI_RLE8, stream, &result);
    EXPECT_EQ(result, 3);
    const std::vector<uint32_t> expect = {
        W,    W,    C(5), W,  // top row: the delta skipped two pixels
        C(2), C(3), C(4), W,  // middle row
        C(1), C(1), C(1), W,  // bottom row
    };
    EXPECT_EQ(px, expect);
}

TEST_F(RleTest, Rle8DeltaMovesUpRows) {
    const std::vector<uint8_t> stream = {0x01, 0x01, 0x00, 0x02, 0x01, 0x02, 0x01, 0x03, 0x00, 0x01};
    // Colour 1 at (0, bottom), then two rows up and one right: colour 3 at (2, top).
    std::vector<uint32_t> px = Decode(3, 3, BI_RLE8, stream);
    const std::vector<uint32_t> expect = {W, W, C(3), W, W, W, C(1), W, W};
    EXPECT_EQ(px, expect);
}

TEST_F(RleTest, Rle4RunsAlternateNibblesAndAbsoluteRunsArePadded) {
    const std::vector<uint8_t> stream = {
        0x05, 0x12,                    // five pixels alternating 1 2 1 2 1
        0x00, 0x00,                    // end of line
        0x00, 0x05, 0x34, 0x56, 0x70,  // absolute run of five nibbles: 3 4 5 6 7
        0x00,                          // three bytes of nibbles, padded to four
        0x00, 0x00,                    // end of line
        0x00, 0x03, 0x45, 0x60,        // absolute run of three: 4 5 6 (two bytes, no padding)
        0x00, 0x01,
    };
    std::vector<uint32_t> px = Decode(6, 3, BI_RLE4, stream);
    const std::vector<uint32_t> expect = {
        C(4), C(5), C(6), W,    W,    W,  // top
        C(3), C(4), C(5), C(6), C(7), W,  // middle
        C(1), C(2), C(1), C(2), C(1), W,  // bottom
    };
    EXPECT_EQ(px, expect);
}

TEST_F(RleTest, RunsPastTheRightEdgeAreCutAtTheBitmap) {
    // 200 pixels in a 4-pixel row, then an absolute run of 6 in the next: nothing spills over.
    const std::vector<uint8_t> stream = {0xC8, 0x02, 0x00, 0x00, 0x00, 0x06, 1, 2, 3, 4, 5, 6, 0x00, 0x01};
    std::vector<uint32_t> px = Decode(4, 3, BI_RLE8, stream);
    const std::vector<uint32_t> expect = {W, W, W, W, C(1), C(2), C(3), C(4), C(2), C(2), C(2), C(2)};
    EXPECT_EQ(px, expect);
}

TEST_F(RleTest, StreamsThatLieStopAtTheirEndAndAtTheTop) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        std::vector<uint32_t> expect;  // 2 x 2, top row first
    };
    const std::vector<Case> cases = {
        {"absolute run longer than the stream", {0x01, 0x03, 0x00, 0x05, 0x01}, {W, W, C(3), W}},
        {"delta cut short", {0x01, 0x03, 0x00, 0x02}, {W, W, C(3), W}},
        {"delta far above the top", {0x00, 0x02, 0x00, 0xFF, 0x02, 0x01}, {W, W, W, W}},
        {"no end of bitmap, more lines than the bitmap",
         {0x02, 0x01, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x02, 0x03, 0x00, 0x00, 0x02, 0x04},
         {C(2), C(2), C(1), C(1)}},
        {"odd byte at the end", {0x02, 0x05, 0x00}, {W, W, C(5), C(5)}},
        {"empty stream", {}, {W, W, W, W}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(2, 2, BI_RLE8, c.stream), c.expect) << c.what;
}

TEST_F(RleTest, OnlyBiSizeImageBytesAreRead) {
    // The block holds a second run after biSizeImage; it must not be decoded.
    Dib dib = MakeHeader(2, 1, 8, static_cast<int>(kTable.size()), BI_RLE8);
    AddColors(dib, kTable);
    const uint8_t stream[] = {0x01, 0x03, 0x01, 0x04, 0x00, 0x01};
    dib.header().biSizeImage = 2;
    MemoryBitmap target(sdc, 2, 1);
    PatBlt(target.dc, 0, 0, 2, 1, WHITENESS);
    SetDIBits(target.dc, target.bitmap, 0, 1, stream, dib.bmi(), DIB_RGB_COLORS);
    EXPECT_EQ(target.At(0, 0), C(3));
    EXPECT_EQ(target.At(1, 0), W);
    // An RLE picture without biSizeImage has no length and is refused.
    dib.header().biSizeImage = 0;
    EXPECT_EQ(SetDIBits(target.dc, target.bitmap, 0, 1, stream, dib.bmi(), DIB_RGB_COLORS), 0);
}


// Edges a decoder that writes whole runs and clips once can get wrong, each decoded three ways:
// into a bitmap of the case's size, into one of the same width but 2,048 rows (enough pixels for
// the wide path where the processor has one; the case's rows are the bottom ones, the rest stays
// white), and, where the stream ends with an end of bitmap, the same with bytes after it (so
// that absolute runs are read whole rather than up to the stream's end). All of it once for
// every way of converting rows the processor has, the in-place decoder's (the plain loops) first,
// each way's pixels byte for byte the same as those.
TEST_F(RleTest, EdgeCasesDecodeAlikeAtEverySize) {
    constexpr uint32_t w = W;
    struct Case {
        const char* what;
        int width, height;
        DWORD compression;
        std::vector<uint8_t> stream;
        std::vector<uint32_t> expect;  // top row first
    };
    const std::vector<Case> cases = {
        {"RLE8 run across the right edge, then a row wider than the bitmap", 7, 2, BI_RLE8,
         {5, 1, 4, 2, 0, 0, 9, 3, 0, 1},
         {C(3), C(3), C(3), C(3), C(3), C(3), C(3), /**/ C(1), C(1), C(1), C(1), C(1), C(2), C(2)}},
        {"RLE8 run starting right at the edge is dropped", 7, 2, BI_RLE8,
         {7, 1, 3, 2, 0, 0, 2, 4, 0, 1},
         {C(4), C(4), w, w, w, w, w, /**/ C(1), C(1), C(1), C(1), C(1), C(1), C(1)}},
        {"RLE8 absolute run across the right edge", 7, 2, BI_RLE8,
         {4, 1, 0, 5, 2, 3, 4, 5, 6, 0, 0, 0, 0, 1},
         {w, w, w, w, w, w, w, /**/ C(1), C(1), C(1), C(1), C(2), C(3), C(4)}},
        {"RLE8 delta past the right edge: the rest of the row is dropped", 7, 2, BI_RLE8,
         {2, 1, 0, 2, 10, 0, 3, 2, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 1, 3, 0, 1},
         {C(3), w, w, w, w, w, w, /**/ C(1), C(1), w, w, w, w, w}},
        {"RLE8 delta past the edge and up: dropped until the end of line", 7, 3, BI_RLE8,
         {2, 1, 0, 2, 9, 1, 2, 2, 0, 0, 2, 5, 0, 1},
         {C(5), C(5), w, w, w, w, w, /**/ w, w, w, w, w, w, w, /**/ C(1), C(1), w, w, w, w, w}},
        {"RLE8 odd absolute runs with their padding", 8, 1, BI_RLE8,
         {0, 3, 1, 2, 3, 0, 0, 5, 4, 5, 6, 7, 1, 0, 0, 1},
         {C(1), C(2), C(3), C(4), C(5), C(6), C(7), C(1)}},
        {"RLE8 delta within the row, then an absolute run", 7, 1, BI_RLE8,
         {0, 2, 2, 0, 0, 3, 5, 6, 7, 0, 0, 1},
         {w, w, C(5), C(6), C(7), w, w}},
        {"RLE8 end of bitmap before the last row", 7, 2, BI_RLE8,
         {3, 1, 0, 1, 3, 2},
         {w, w, w, w, w, w, w, /**/ C(1), C(1), C(1), w, w, w, w}},
        {"RLE8 stream cut inside an absolute run", 7, 1, BI_RLE8,
         {2, 1, 0, 6, 2, 3, 4},
         {C(1), C(1), w, w, w, w, w}},
        {"RLE8 stream cut after a count", 7, 1, BI_RLE8,
         {2, 1, 3},
         {C(1), C(1), w, w, w, w, w}},
        {"RLE8 stream cut before an absolute run's padding", 7, 1, BI_RLE8,
         {2, 1, 0, 3, 2, 3, 4},
         {C(1), C(1), C(2), C(3), C(4), w, w}},
        {"RLE4 alternating runs of odd counts back to back", 7, 1, BI_RLE4,
         {3, 0x12, 3, 0x34, 1, 0x56, 0, 1},
         {C(1), C(2), C(1), C(3), C(4), C(3), C(5)}},
        {"RLE4 alternating run across the right edge", 7, 2, BI_RLE4,
         {5, 0x12, 5, 0x34, 0, 0, 9, 0x56, 0, 1},
         {C(5), C(6), C(5), C(6), C(5), C(6), C(5), /**/ C(1), C(2), C(1), C(2), C(1), C(3), C(4)}},
        {"RLE4 odd absolute runs with their padding", 8, 1, BI_RLE4,
         {0, 3, 0x12, 0x30, 0, 5, 0x45, 0x67, 0x10, 0, 0, 1},
         {C(1), C(2), C(3), C(4), C(5), C(6), C(7), C(1)}},
        {"RLE4 absolute run across the right edge", 7, 1, BI_RLE4,
         {3, 0x11, 0, 6, 0x23, 0x45, 0x67, 0, 0, 1},
         {C(1), C(1), C(1), C(2), C(3), C(4), C(5)}},
        {"RLE4 delta, then an alternating run from an odd column", 7, 1, BI_RLE4,
         {0, 2, 3, 0, 3, 0x71, 0, 1},
         {w, w, w, C(7), C(1), C(7), w}},
        {"RLE4 stream cut inside an absolute run", 7, 1, BI_RLE4,
         {2, 0x77, 0, 4, 0x12},
         {C(7), C(7), w, w, w, w, w}},
    };
    constexpr int kTall = 2048;
    // Every decoding of the plain loops, in order, for the other ways to match.
    std::vector<std::vector<uint32_t>> plain;
    for (const RowPathSet& set : RowPathSets()) {
        SCOPED_TRACE(set.name);
        RowPathsAllowed allowed(set.paths);
        size_t decoded = 0;
        auto same = [&](const std::vector<uint32_t>& px, int width) {
            if (set.paths == 0) {
                plain.push_back(px);
            } else if (decoded < plain.size()) {
                EXPECT_EQ(FirstDifference(px, plain[decoded], width), "") << "decoding " << decoded;
            }
            ++decoded;
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::vector<uint32_t> small = Decode(c.width, c.height, c.compression, c.stream);
            EXPECT_EQ(small, c.expect) << "at the case's size";
            same(small, c.width);
            std::vector<std::vector<uint8_t>> streams = {c.stream};
            const size_t n = c.stream.size();
            if (n >= 2 && c.stream[n - 2] == 0 && c.stream[n - 1] == 1) {
                streams.push_back(c.stream);
                streams.back().resize(n + 300, 0xFF);
            }
            for (const std::vector<uint8_t>& stream : streams) {
                const std::vector<uint32_t> tall = Decode(c.width, kTall, c.compression, stream);
                same(tall, c.width);
                const size_t rows = static_cast<size_t>(kTall - c.height) * c.width;
                EXPECT_EQ(std::vector<uint32_t>(tall.begin() + static_cast<long>(rows), tall.end()), c.expect)
                    << "in " << kTall << " rows, " << stream.size() << " bytes";
                EXPECT_TRUE(std::all_of(tall.begin(), tall.begin() + static_cast<long>(rows), [](uint32_t p) { return p == W; }))
                    << "rows above the stream's were drawn";
            }
        }
        EXPECT_EQ(decoded, plain.size());
    }
}

// Long streams of short runs, which the wide decoder takes in batches up to the first command that
// is not one, with what ends a batch: absolute runs of 63 to 65 and 128 to 129 pixels (one wide
// store and one more), runs just past a batch's longest, long runs, runs past the right edge,
// deltas and ends of line, each stream cut at every length over its last 40 bytes so that a
// batch ends right at the stream's end, at an absolute run cut short, or inside its padding.
// Each against the plain decoding, for every way of converting rows the processor has.
TEST_F(RleTest, BatchesOfShortRunsDecodeAsPlainly) {
    constexpr int kWidth = 301, kHeight = 40;  // enough pixels for the wide decoder
    struct Case {
        const char* what;
        uint32_t ends;  // what ends the batches, in turn (see `end` below)
    };
    const std::vector<Case> cases = {
        {"short runs only, every length from 1 to 40", 0},
        {"absolute runs of 63 to 65 and 128, 129 pixels", 1},
        {"runs of 200 and 255 pixels", 2},
        {"deltas and ends of line", 3},
        {"all of them mixed", 4},
    };
    for (DWORD compression : {DWORD{BI_RLE8}, DWORD{BI_RLE4}}) {
        const bool rle4 = compression == BI_RLE4;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(rle4 ? "RLE4 " : "RLE8 ") + c.what);
            uint32_t s = 12345;
            auto rnd = [&](uint32_t n) {
                s = s * 1103515245u + 12345u;
                return (s >> 8) % n;
            };
            // Colour indices 0..7 (the table's), in both nibbles for RLE4.
            auto colour = [&] { return static_cast<uint8_t>(rle4 ? rnd(8) << 4 | rnd(8) : rnd(8)); };
            std::vector<uint8_t> stream;
            int run = 0, x = 0, rows = 0;
            for (int k = 0; rows < kHeight; ++k) {
                for (int i = static_cast<int>(rnd(12)); i >= 0; --i) {  // a batch's worth of short runs
                    const int n = 1 + run++ % 40;
                    stream.push_back(static_cast<uint8_t>(n));
                    stream.push_back(colour());
                    x += n;
                }
                const uint32_t end = c.ends == 4 ? rnd(4) : c.ends;
                if (end == 1) {
                    static const int kAbsolute[] = {63, 64, 65, 128, 129, 3, 4};
                    const int n = kAbsolute[k % 7];
                    stream.push_back(0);
                    stream.push_back(static_cast<uint8_t>(n));
                    const int bytes = rle4 ? (n + 1) / 2 : n;
                    for (int b = 0; b < bytes + (bytes & 1); ++b) stream.push_back(colour());
                    x += n;
                } else if (end == 2) {
                    stream.push_back(k % 2 ? 200 : 255);
                    stream.push_back(colour());
                    x += 200;
                } else if (end == 3 && k % 3 == 0) {
                    const int dy = k % 2;
                    stream.insert(stream.end(), {0, 2, static_cast<uint8_t>(rnd(40)), static_cast<uint8_t>(dy)});
                    rows += dy;
                }
                if (x > kWidth + 30 || (end == 3 && k % 3 == 1)) {  // rows end past the right edge, too
                    stream.insert(stream.end(), {0, 0});
                    x = 0, ++rows;
                }
            }
            for (size_t cut = stream.size() - 40; cut <= stream.size(); ++cut) {
                const std::vector<uint8_t> part(stream.begin(), stream.begin() + static_cast<long>(cut));
                const std::vector<int> painted = PlainRle(part, rle4, kWidth, kHeight);
                std::vector<uint32_t> want;
                for (int y = kHeight - 1; y >= 0; --y)
                    for (int x = 0; x < kWidth; ++x) {
                        const int index = painted[static_cast<size_t>(y) * kWidth + x];
                        want.push_back(index < 0 ? W : C(index));
                    }
                for (const RowPathSet& set : RowPathSets()) {
                    RowPathsAllowed allowed(set.paths);
                    EXPECT_EQ(FirstDifference(Decode(kWidth, kHeight, compression, part), want, kWidth), "")
                        << set.name << ", the first " << cut << " bytes";
                }
            }
        }
    }
}

}  // namespace
