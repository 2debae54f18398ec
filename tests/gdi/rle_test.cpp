// BI_RLE8 and BI_RLE4 streams through SetDIBits: encoded runs, absolute runs with their padding,
// end of line, delta, end of bitmap, and streams that run past their end or past the bitmap.
#include <cstring>

#include "gdi/gdi_fixture.h"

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

}  // namespace
