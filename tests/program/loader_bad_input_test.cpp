// Bitmap files that are cut short or lie in their headers: each gets its specified reaction, or
// the one this loader chose where the format leaves it open (the text of err 2, "remove this
// bitmap from your list"), and never a read or write outside a block (the suite runs under
// ASan and UBSan). Whatever loads is also shown and released, so the renderer and the platform's
// conversion see the same lies. Then, end to end: a failure stops the show for good.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "program/saver_fixtures.h"
#include "support/run_orvanel.h"

using namespace win16::test;

namespace {

const char kNotBitmap[] = "File is not a bitmap: '%ls'";
const char kErr1[] = "Unsuccessful read of bitmap (err 1) '%ls' - remove this bitmap from your list.";
const char kErr2[] = "Unsuccessful read of bitmap (err 2) '%ls' - remove this bitmap from your list.";
const char kRealloc[] = "Can't reallocate DIB info '%ls' - remove - remove this bitmap from your list.";

std::string WithName(const char* format, const std::string& name) {
    std::string text = format;
    text.replace(text.find("%ls"), 3, name);
    return text;
}

class BadInputTest : public LoaderFixture {
protected:
    // Loads the bytes as "bad.bmp"; shows and releases what loads. Returns the load's result and
    // the text the load drew ("" for none).
    int Try(const std::string& bytes, std::string& text) {
        EXPECT_TRUE(win16::test::WriteWholeFile(session_.PathInWindowsDir("bad.bmp"), bytes));
        for (auto& entry : BitmapTable) entry[0] = '\0';
        lstrcpy(BitmapTable[0], "bad.bmp");
        NextSlot = 0;
        LoadMessage[0] = '\0';
        PaintBlack(window_);
        win16::test::Accounting before = session_.Counts();
        long lockedBefore = win16::kernel::GlobalBlocksLockedNow();
        int result = LoadNextBitmap(window_);
        text = LoadMessage;
        if (result) {
            ImageLoaded = 1;
            ShowBitmap(window_);
            ReleasePicture();
        }
        win16::test::Accounting after = session_.Counts();
        EXPECT_EQ(win16::kernel::GlobalBlocksLockedNow(), lockedBefore) << "a block left locked";
        EXPECT_EQ(after.globalBlocks.live, before.globalBlocks.live) << "only DibBuffer stays";
        EXPECT_EQ(after.localBlocks.live, before.localBlocks.live);
        EXPECT_EQ(after.gdi.dcs, before.gdi.dcs);
        EXPECT_EQ(after.gdi.bitmaps, before.gdi.bitmaps);
        EXPECT_EQ(after.gdi.palettes, before.gdi.palettes);
        EXPECT_EQ(after.gdi.doubleDeletes, before.gdi.doubleDeletes);
        EXPECT_EQ(after.gdi.selectedDeletes, before.gdi.selectedDeletes);
        EXPECT_NE(DibBuffer, nullptr);
        return result;
    }
};

TEST_F(BadInputTest, AFileCutShortAtEveryLength) {
    BmpFile bmp = HonestBmp(5, 3, 4);
    std::string whole = Bytes(bmp);  // 14 + 40 + 64 colours + 12 bits = 130 bytes
    ASSERT_EQ(whole.size(), 130u);
    for (size_t n = 0; n <= whole.size(); ++n) {
        SCOPED_TRACE(n);
        std::string text;
        int result = Try(whole.substr(0, n), text);
        if (n < 14) {
            EXPECT_EQ(text, WithName(kNotBitmap, "bad.bmp"));
        } else if (n < 54) {
            EXPECT_EQ(text, WithName(kErr1, "bad.bmp"));
        } else {
            // A short colour table goes unnoticed; short bits fail without a word.
            EXPECT_EQ(text, "");
        }
        EXPECT_EQ(result, n == whole.size() ? 1 : 0);
    }
}

struct LieCase {
    const char* what;
    BmpFile bmp;
    int result;
    const char* format;  // the text drawn; null for none
    std::optional<uint32_t> patchOffBits = std::nullopt;  // bfOffBits written into the file as it is
};

void PatchOffBits(std::string& bytes, uint32_t offBits) {
    for (int i = 0; i < 4; ++i) bytes[10 + i] = static_cast<char>(offBits >> (8 * i));
}

BmpFile With(BmpFile b, void (*change)(BmpFile&)) {
    change(b);
    return b;
}

TEST_F(BadInputTest, HeadersThatLie) {
    const BmpFile eight = HonestBmp(8, 4, 8);
    const BmpFile truecolour = HonestBmp(8, 4, 24);
    const LieCase cases[] = {
        // The information header's own size. Below 40 (12 aside) the colour table would overlap
        // the 40 bytes read: refused like the core header.
        {"biSize 12 with a 40-byte layout", With(eight, [](BmpFile& b) { b.headerSize = 12; }), 0, kErr2},
        {"biSize 0", With(eight, [](BmpFile& b) { b.headerSize = 0; }), 0, kErr2},
        {"biSize 20", With(eight, [](BmpFile& b) { b.headerSize = 20; }), 0, kErr2},
        {"biSize 39", With(eight, [](BmpFile& b) { b.headerSize = 39; }), 0, kErr2},
        {"biSize 41", With(eight, [](BmpFile& b) { b.headerSize = 41; }), 1, nullptr},
        {"biSize 108", With(eight, [](BmpFile& b) { b.headerSize = 108; }), 1, nullptr},
        // A header and table that would not end in the first 64 KB: BitsOffset is 16 bits.
        {"biSize 65535 without a table", With(truecolour, [](BmpFile& b) { b.headerSize = 65535; }), 1, nullptr},
        {"biSize 65536", With(truecolour, [](BmpFile& b) { b.headerSize = 65536; }), 0, kErr2},
        {"biSize 65000 and 256 colours", With(eight, [](BmpFile& b) { b.headerSize = 65000; }), 0, kErr2},

        // Colour counts: beyond 16 bits, or so many that 40 + 4 x n passes 65535.
        {"two million colours", With(eight, [](BmpFile& b) { b.clrUsed = 2000000; }), 0, kErr2},
        {"65541 colours (5 in the low 16 bits)", With(eight, [](BmpFile& b) { b.clrUsed = 0x10005; }), 0, kErr2},
        {"65536 colours (0 in the low 16 bits)", With(eight, [](BmpFile& b) { b.clrUsed = 0x10000; }), 0, kErr2},
        {"16374 colours", With(eight, [](BmpFile& b) { b.clrUsed = 16374; }), 0, kErr2},
        // The table runs into the bits, unnoticed; bfOffBits still finds the bits.
        {"16373 colours, a file that does not hold them", With(eight, [](BmpFile& b) { b.clrUsed = 16373; }), 1,
         nullptr},
        {"1000 colours in a file that holds them",
         With(eight,
              [](BmpFile& b) {
                  b.clrUsed = 1000;
                  b.palette = DistinctColours(1000);
              }),
         1, nullptr},
        {"one colour for 8 bits", With(eight, [](BmpFile& b) { b.clrUsed = 1; b.palette.resize(1); }), 1, nullptr},

        // Bit counts without a colour count that the Windows 3.0 layout does not define.
        {"16 bits, no count", With(truecolour, [](BmpFile& b) { b.bitCount = 16; }), 0, kErr2},
        {"32 bits, no count", With(truecolour, [](BmpFile& b) { b.bitCount = 32; }), 0, kErr2},
        {"2 bits, no count", With(eight, [](BmpFile& b) { b.bitCount = 2; }), 0, kErr2},
        {"0 bits, no count", With(eight, [](BmpFile& b) { b.bitCount = 0; }), 0, kErr2},
        {"64 bits, no count", With(eight, [](BmpFile& b) { b.bitCount = 64; }), 0, kErr2},
        {"32 bits with a stated count",
         With(truecolour,
              [](BmpFile& b) {
                  b.bitCount = 32;
                  b.clrUsed = 2;
                  b.palette = DistinctColours(2);
                  b.bits = PatternBytes(32 * 4);
                  b.sizeImage = 0;
              }),
         1, nullptr},

        // Sizes: none, negative (top-down rows are no Windows 3.0 picture), beyond 16 bits.
        {"width 0", With(eight, [](BmpFile& b) { b.width = 0; }), 0, kErr2},
        {"height 0", With(eight, [](BmpFile& b) { b.height = 0; }), 0, kErr2},
        {"width -8", With(eight, [](BmpFile& b) { b.width = -8; }), 0, kErr2},
        {"height -4", With(eight, [](BmpFile& b) { b.height = -4; }), 0, kErr2},
        {"width 32768", With(eight, [](BmpFile& b) { b.width = 32768; }), 0, kErr2},
        {"height 100000", With(eight, [](BmpFile& b) { b.height = 100000; }), 0, kErr2},
        {"width 0x80000000", With(eight, [](BmpFile& b) { b.width = INT32_MIN; }), 0, kErr2},

        // Rows the bits do not cover: SetDIBits would read past the block.
        {"biSizeImage smaller than the rows", With(eight, [](BmpFile& b) { b.sizeImage = 31; }), 0, kErr2},
        {"biSizeImage one row short", With(truecolour, [](BmpFile& b) { b.sizeImage = 24 * 3; }), 0, kErr2},
        {"biSizeImage larger than the rows", With(eight, [](BmpFile& b) {
             b.sizeImage = 40;
             b.bits.resize(40, 7);
         }), 1, nullptr},
        // Width x bit count x height past 32 bits: the computed size wraps, and is refused.
        {"rows past 4 GB",
         With(eight,
              [](BmpFile& b) {
                  b.width = 32767;
                  b.height = 200;
                  b.bitCount = 65535;
                  b.clrUsed = 1;
                  b.palette.resize(1);
              }),
         0, kErr2},
        {"a true size of 3 GB", With(truecolour, [](BmpFile& b) { b.width = 32767; b.height = 32767; }), 0, kRealloc},
        {"biSizeImage near 4 GB", With(eight, [](BmpFile& b) { b.sizeImage = 0xFFFFFFF0u; }), 0, kRealloc},
        {"biSizeImage 2 GB", With(eight, [](BmpFile& b) { b.sizeImage = 0x80000000u; }), 0, kRealloc},

        // Where the bits are.
        {"bfOffBits past the end", eight, 0, nullptr, 100000u},
        {"bfOffBits inside the header", eight, 1, nullptr, 20u},
        // A seek to a negative offset fails and leaves the file where the colour table ended.
        {"bfOffBits with the top bit set", eight, 1, nullptr, 0xFFFFFFF0u},

        // Fields passed on unchanged.
        {"planes 0", With(eight, [](BmpFile& b) { b.planes = 0; }), 1, nullptr},
        {"compression 3 on 8 bits", With(eight, [](BmpFile& b) { b.compression = 3; }), 1, nullptr},
        {"compression 77 on 24 bits", With(truecolour, [](BmpFile& b) { b.compression = 77; }), 1, nullptr},
    };
    for (const LieCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        std::string bytes = Bytes(c.bmp);
        if (c.patchOffBits) PatchOffBits(bytes, *c.patchOffBits);
        EXPECT_EQ(Try(bytes, text), c.result);
        EXPECT_EQ(text, c.format ? WithName(c.format, "bad.bmp") : std::string());
    }
}

TEST_F(BadInputTest, RunLengthPicturesAreReadWholeAndDecodedWithinTheirSize) {
    struct Case {
        const char* what;
        uint32_t compression;
        uint16_t bitCount;
        std::vector<uint8_t> stream;
        std::optional<uint32_t> sizeImage;
        int result;
    };
    const Case cases[] = {
        {"RLE8, well formed", BI_RLE8, 8, {4, 1, 4, 2, 0, 0, 2, 3, 0, 3, 1, 2, 3, 0, 0, 1}, std::nullopt, 1},
        {"RLE8 without an end", BI_RLE8, 8, {0, 3, 1}, std::nullopt, 1},
        {"RLE8 whose absolute run passes the end", BI_RLE8, 8, {0, 200, 1, 2}, std::nullopt, 1},
        {"RLE8 with deltas off the picture", BI_RLE8, 8, {0, 2, 255, 255, 0, 2, 255, 255, 5, 1}, std::nullopt, 1},
        {"RLE4, well formed", BI_RLE4, 4, {8, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 1}, std::nullopt, 1},
        {"RLE4 without an end", BI_RLE4, 4, {0, 9, 0x12}, std::nullopt, 1},
        {"RLE8 on 24 bits", BI_RLE8, 24, {4, 1, 0, 1}, std::nullopt, 1},
        // Without a stated size the uncompressed size is taken, which the file does not hold.
        {"RLE8 with biSizeImage 0", BI_RLE8, 8, {4, 1, 0, 1}, 0u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpFile bmp = HonestBmp(8, 4, c.bitCount);
        bmp.compression = c.compression;
        bmp.bits = c.stream;
        bmp.sizeImage = c.sizeImage.value_or(static_cast<uint32_t>(c.stream.size()));
        std::string text;
        EXPECT_EQ(Try(Bytes(bmp), text), c.result);
        EXPECT_EQ(text, "");
    }
}

TEST_F(BadInputTest, EmptyAndForeignFiles) {
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"a PNG signature", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0')},
        {"BA (an OS/2 array)", "BA" + std::string(200, '\x01')},
        {"bm in lower case", "bm" + Bytes(HonestBmp(2, 2, 24)).substr(2)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::string text;
        EXPECT_EQ(Try(bytes, text), 0);
        EXPECT_EQ(text, WithName(kNotBitmap, "bad.bmp"));
    }
}

// ---- End to end: a failure stops the show for good --------------------------------------

TEST(BadInputRun, AFailureLeavesItsTextAndStopsTheShow) {
    // The text each failure must leave at (10, 10), drawn here with the same platform.
    struct Case {
        const char* what;
        std::string bytes;  // empty name: no file
        const char* format;
    };
    BmpFile core = HonestBmp(4, 4, 24);
    core.headerSize = 12;
    BmpFile lying = HonestBmp(8, 8, 8);
    lying.sizeImage = 10;
    const Case cases[] = {
        {"missing", "", "Can't open file - check name and path for '%ls'"},
        {"not a bitmap", "hello, world", kNotBitmap},
        {"err 1", "BM" + std::string(30, '\0'), kErr1},
        {"core header", Bytes(core), kErr2},
        {"rows past the bits", Bytes(lying), kErr2},
    };
    std::vector<win16::gdi::Surface> expected;
    {
        win16::test::HeadlessSession session;
        HWND window = MakePlainWindow();
        for (const Case& c : cases) expected.push_back(ExpectedText(session, window, WithName(c.format, "pic.bmp")));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        win16::test::TempDir win;
        if (!c.bytes.empty()) win.Write("pic.bmp", c.bytes);
        win.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=pic.bmp\nBITMAP2=good.bmp\nBITMAP3=\n");
        ASSERT_TRUE(win16::test::WriteBmp(win / "good.bmp", HonestBmp(64, 64, 24)));
        win16::test::RunResult r = win16::test::RunOrvanel(
            {"/s"}, win.Path(),
            {"wait 10000", "shot " + (win / "a.png"), "wait 60000", "shot " + (win / "b.png"), "dump " + (win / "d.txt"),
             "key SPACE"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::optional<win16::gdi::Surface> a = win16::test::ReadPng(win / "a.png");
        std::optional<win16::gdi::Surface> b = win16::test::ReadPng(win / "b.png");
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(SameScreen(*a, *b)) << "nothing more happened in a minute";
        // The top of the screen, where the text is, against the same text drawn in-process
        // (below it the banner is still there).
        long differ = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 640; ++x) differ += a->Row(y)[x] != expected[i].Row(y)[x];
        EXPECT_EQ(differ, 0);
        std::string dump = win.Read("d.txt");
        EXPECT_NE(dump.find(" timers=0 "), std::string::npos) << dump;
    }
}

TEST(BadInputRun, AShortReadKeepsThePreviousPictureAndStopsTheShow) {
    win16::test::TempDir win;
    BmpFile good = HonestBmp(64, 64, 24, 3);
    ASSERT_TRUE(win16::test::WriteBmp(win / "good.bmp", good));
    std::string cut = Bytes(HonestBmp(100, 100, 24));
    win.Write("cut.bmp", cut.substr(0, cut.size() / 2));
    win.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=good.bmp\nBITMAP2=cut.bmp\nBITMAP3=\n");
    win16::test::RunResult r = win16::test::RunOrvanel(
        {"/s"}, win.Path(),
        {"wait 10000", "shot " + (win / "a.png"), "wait 10000", "shot " + (win / "b.png"), "wait 60000",
         "shot " + (win / "c.png"), "key SPACE"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::optional<win16::gdi::Surface> a = win16::test::ReadPng(win / "a.png");
    std::optional<win16::gdi::Surface> b = win16::test::ReadPng(win / "b.png");
    std::optional<win16::gdi::Surface> c = win16::test::ReadPng(win / "c.png");
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(SameScreen(*a, *b)) << "no text, no wipe: the first picture stays";
    EXPECT_TRUE(SameScreen(*b, *c)) << "and the show has stopped";
    EXPECT_GT(LitPixelsOutside(*a, 0, 0, 0, 0), 0);
}

}  // namespace
