// The bitmap file loader in-process: which file comes next, what DibBuffer holds after a load
// (header fields filled in, colour table, bits, exact size), ReadLarge's pieces, and the text
// each specified failure draws at (10, 10).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/saver_fixtures.h"

using namespace win16::test;

namespace {

class LoaderTest : public LoaderFixture {
protected:
    void WriteFile(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(win16::test::WriteWholeFile(session_.PathInWindowsDir(name), bytes));
    }
    // Writes the file, makes it the only entry of the list and loads it.
    int LoadOnly(const std::string& name, const std::string& bytes) {
        WriteFile(name, bytes);
        for (auto& entry : BitmapTable) entry[0] = '\0';
        lstrcpy(BitmapTable[0], name.c_str());
        NextSlot = 0;
        return LoadNextBitmap(window_);
    }
};

// ---- Which file comes next --------------------------------------------------------------------

TEST_F(LoaderTest, ShowsEntriesInOrderUpToTheFirstFreeOneThenStartsAgain) {
    struct Case {
        const char* what;
        std::vector<std::string> table;  // entries 0.. (the rest empty)
        std::vector<std::string> expected;
    };
    std::vector<std::string> all15;
    for (int i = 0; i < 15; ++i) all15.push_back("p" + std::to_string(i) + ".bmp");
    std::vector<std::string> all15Then0 = all15;
    all15Then0.push_back("p0.bmp");
    all15Then0.push_back("p1.bmp");
    const Case cases[] = {
        {"three entries", {"a.bmp", "b.bmp", "c.bmp"}, {"a.bmp", "b.bmp", "c.bmp", "a.bmp", "b.bmp", "c.bmp", "a.bmp"}},
        {"all fifteen", all15, all15Then0},
        {"a free entry hides the ones behind it", {"a.bmp", "", "c.bmp"}, {"a.bmp", "a.bmp", "a.bmp"}},
        {"none is a name like any other", {"none", "b.bmp"}, {"none", "b.bmp", "none"}},
        {"all free", {}, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& entry : BitmapTable) entry[0] = '\0';
        for (size_t i = 0; i < c.table.size(); ++i) lstrcpy(BitmapTable[i], c.table[i].c_str());
        NextSlot = 0;
        std::vector<std::string> seen;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            LoadNextBitmap(window_);  // the files do not exist: each load fails after choosing
            seen.push_back(CurrentFileName);
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(LoaderTest, AFreeEntrySendsTheNextLoadBackToTheFirstAndNextSlotToOne) {
    lstrcpy(BitmapTable[0], "a.bmp");
    lstrcpy(BitmapTable[1], "b.bmp");
    NextSlot = 2;
    LoadNextBitmap(window_);
    EXPECT_STREQ(CurrentFileName, "a.bmp");
    EXPECT_EQ(NextSlot, 1);
}

// ---- What DibBuffer holds after a load --------------------------------------------------------

TEST_F(LoaderTest, TwoHundredFiftySixColoursWithoutCountGetTheWholeTable) {
    BmpFile bmp = HonestBmp(7, 3, 8);
    ASSERT_EQ(LoadOnly("c256.bmp", Bytes(bmp)), 1);
    std::vector<uint8_t> dib = DibBytes();
    EXPECT_EQ(BitsOffset, 1064);
    EXPECT_EQ(Le32(dib, kBiClrUsed), 256u) << "the count is written into the buffer";
    EXPECT_EQ(Le32(dib, kBiSizeImage), 24u) << "8 bytes a row (7 pixels padded), 3 rows";
    ASSERT_EQ(dib.size(), 1064u + 24u);
    std::vector<uint8_t> file = win16::test::EncodeBmp(bmp);
    EXPECT_TRUE(std::equal(dib.begin() + 40, dib.begin() + 1064, file.begin() + 54)) << "colour table as read";
    EXPECT_TRUE(std::equal(dib.begin() + 1064, dib.end(), bmp.bits.begin())) << "bits as read";
}

TEST_F(LoaderTest, TrueColourWithoutTableKeepsCountZeroAndBitsAtForty) {
    BmpFile bmp = HonestBmp(5, 4, 24);
    ASSERT_EQ(LoadOnly("true.bmp", Bytes(bmp)), 1);
    std::vector<uint8_t> dib = DibBytes();
    EXPECT_EQ(BitsOffset, 40);
    EXPECT_EQ(Le32(dib, kBiClrUsed), 0u);
    EXPECT_EQ(Le32(dib, kBiSizeImage), 16u * 4);
    ASSERT_EQ(dib.size(), 40u + 64u);
    EXPECT_TRUE(std::equal(dib.begin() + 40, dib.end(), bmp.bits.begin()));
}

TEST_F(LoaderTest, AStatedCountOfFiveReadsFiveColoursAndTheBitsRightAfterThem) {
    BmpFile bmp = HonestBmp(8, 2, 4);
    bmp.palette.resize(5);
    bmp.clrUsed = 5;
    ASSERT_EQ(LoadOnly("five.bmp", Bytes(bmp)), 1);
    std::vector<uint8_t> dib = DibBytes();
    EXPECT_EQ(BitsOffset, 60);
    EXPECT_EQ(Le32(dib, kBiClrUsed), 5u);
    ASSERT_EQ(dib.size(), 60u + 8u);
    std::vector<uint8_t> file = win16::test::EncodeBmp(bmp);
    EXPECT_TRUE(std::equal(dib.begin() + 40, dib.begin() + 60, file.begin() + 54));
    EXPECT_TRUE(std::equal(dib.begin() + 60, dib.end(), bmp.bits.begin()));
}

TEST_F(LoaderTest, ComputesAMissingImageSizeFromTheRows) {
    struct Case {
        int width, height;
        uint16_t bitCount;
        uint32_t expected;
    };
    const Case cases[] = {
        {33, 10, 4, 200},  // 132 bits + 31 = 163, down to 160: 20 bytes a row
        {1, 1, 1, 4},
        {32, 2, 1, 8},
        {33, 2, 1, 16},
        {3, 3, 24, 36},
        {640, 480, 8, 307200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bitCount));
        BmpFile bmp = HonestBmp(c.width, c.height, c.bitCount);
        ASSERT_EQ(bmp.bits.size(), c.expected);
        ASSERT_EQ(LoadOnly("size.bmp", Bytes(bmp)), 1);
        std::vector<uint8_t> dib = DibBytes();
        EXPECT_EQ(Le32(dib, kBiSizeImage), c.expected);
        EXPECT_EQ(dib.size(), BitsOffset + c.expected);
    }
}

TEST_F(LoaderTest, BitsComeFromBfOffBitsWhenSetAndRightAfterTheTableWhenZero) {
    BmpFile bmp = HonestBmp(4, 2, 8);
    bmp.gap = PatternBytes(16, 99);
    // bfOffBits past the gap: the bits are read from there.
    bmp.offBits = 14 + 40 + 1024 + 16;
    ASSERT_EQ(LoadOnly("offset.bmp", Bytes(bmp)), 1);
    std::vector<uint8_t> dib = DibBytes();
    EXPECT_TRUE(std::equal(dib.begin() + 1064, dib.end(), bmp.bits.begin()));

    // bfOffBits 0: the bits are whatever follows the colour table, the gap first.
    bmp.offBits = 0;
    ASSERT_EQ(LoadOnly("nooffset.bmp", Bytes(bmp)), 1);
    dib = DibBytes();
    ASSERT_EQ(dib.size(), 1064u + 8u);
    EXPECT_TRUE(std::equal(dib.begin() + 1064, dib.end(), bmp.gap.begin()));
}

TEST_F(LoaderTest, TheBufferShrinksToEachPicturesExactSize) {
    ASSERT_EQ(LoadOnly("big.bmp", Bytes(HonestBmp(300, 200, 24))), 1);
    EXPECT_EQ(GlobalSize(DibBuffer), 40u + 900u * 200u);
    ASSERT_EQ(LoadOnly("small.bmp", Bytes(HonestBmp(2, 2, 1))), 1);
    EXPECT_EQ(GlobalSize(DibBuffer), 40u + 8u + 8u);
    ASSERT_EQ(LoadOnly("mid.bmp", Bytes(HonestBmp(10, 10, 4))), 1);
    EXPECT_EQ(GlobalSize(DibBuffer), 40u + 64u + 80u);  // 8 bytes a row
}

TEST_F(LoaderTest, APictureOfMoreThan64KBIsReadWhole) {
    BmpFile bmp = HonestBmp(640, 480, 8, 7);
    ASSERT_EQ(LoadOnly("vga.bmp", Bytes(bmp)), 1);
    std::vector<uint8_t> dib = DibBytes();
    ASSERT_EQ(dib.size(), 1064u + 307200u);
    EXPECT_TRUE(std::equal(dib.begin() + 1064, dib.end(), bmp.bits.begin()));
}

TEST_F(LoaderTest, EveryLoadLeavesTheBufferUnlockedAndNoFileOpen) {
    long lockedBefore = win16::kernel::GlobalBlocksLockedNow();
    long unlockErrorsBefore = win16::kernel::GlobalUnlockErrors();
    std::string good = Bytes(HonestBmp(4, 4, 8));
    EXPECT_EQ(LoadOnly("ok.bmp", good), 1);
    EXPECT_EQ(LoadOnly("short.bmp", good.substr(0, good.size() - 3)), 0);
    EXPECT_EQ(LoadOnly("header.bmp", good.substr(0, 30)), 0);
    lstrcpy(BitmapTable[0], "absent.bmp");
    NextSlot = 0;
    EXPECT_EQ(LoadNextBitmap(window_), 0);
    EXPECT_EQ(win16::kernel::GlobalBlocksLockedNow(), lockedBefore);
    EXPECT_EQ(win16::kernel::GlobalUnlockErrors(), unlockErrorsBefore);
}

// ---- ReadLarge --------------------------------------------------------------------------------

TEST_F(LoaderTest, ReadLargeReadsExactlyTheCountOrReportsZero) {
    const DWORD counts[] = {0, 1, 32767, 32768, 32769, 65536, 65537, 307200};
    for (DWORD count : counts) {
        SCOPED_TRACE(count);
        std::vector<uint8_t> data = PatternBytes(count, count);
        std::string file(data.begin(), data.end());
        WriteFile("large.bin", file);
        WriteFile("short.bin", count ? file.substr(0, count - 1) : file);

        // A block with a guard area behind the count: nothing may be written there.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count + 64);
        uint8_t* p = static_cast<uint8_t*>(GlobalLock(block));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xA5, count + 64);

        OFSTRUCT of;
        HFILE f = OpenFile("large.bin", &of, OF_READ);
        ASSERT_NE(f, HFILE_ERROR);
        EXPECT_EQ(ReadLarge(f, p, count), count);
        _lclose(f);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), p));
        for (int i = 0; i < 64; ++i) ASSERT_EQ(p[count + i], 0xA5) << "written past the count at " << i;

        if (count != 0) {
            f = OpenFile("short.bin", &of, OF_READ);
            ASSERT_NE(f, HFILE_ERROR);
            EXPECT_EQ(ReadLarge(f, p, count), 0u) << "one byte short";
            _lclose(f);
        }
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

// ---- The specified failures and their texts ---------------------------------------------------

struct FailureCase {
    const char* what;
    std::string bytes;      // the file's contents
    bool exists;            // false: no file of that name
    const char* format;     // the text expected, "%ls" for the name; null for no text
};

TEST_F(LoaderTest, EachFailureDrawsItsTextWithTheNameAtTenTen) {
    BmpFile core = HonestBmp(4, 4, 24);
    core.headerSize = 12;
    std::string good = Bytes(HonestBmp(4, 4, 8));
    std::string notBm = good;
    notBm[0] = 'X';
    BmpFile huge = HonestBmp(4, 4, 24);
    huge.sizeImage = 0x7FFFFFF0;  // more than the platform will ever give one block

    const FailureCase cases[] = {
        {"no such file", "", false, "Can't open file - check name and path for '%ls'"},
        {"ten bytes", good.substr(0, 10), true, "File is not a bitmap: '%ls'"},
        {"not BM", notBm, true, "File is not a bitmap: '%ls'"},
        {"fourteen bytes", good.substr(0, 14), true,
         "Unsuccessful read of bitmap (err 1) '%ls' - remove this bitmap from your list."},
        {"fifty-three bytes", good.substr(0, 53), true,
         "Unsuccessful read of bitmap (err 1) '%ls' - remove this bitmap from your list."},
        {"core header", Bytes(core), true,
         "Unsuccessful read of bitmap (err 2) '%ls' - remove this bitmap from your list."},
        {"no memory for the bits", Bytes(huge), true,
         "Can't reallocate DIB info '%ls' - remove - remove this bitmap from your list."},
        {"pixel data cut short", good.substr(0, good.size() - 1), true, nullptr},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "case.bmp";
        PaintBlack(window_);
        if (c.exists) {
            WriteFile(name, c.bytes);
        } else {
            std::remove(session_.PathInWindowsDir(name).c_str());
        }
        for (auto& entry : BitmapTable) entry[0] = '\0';
        lstrcpy(BitmapTable[0], name.c_str());
        NextSlot = 0;
        EXPECT_EQ(LoadNextBitmap(window_), 0);
        win16::gdi::Surface drawn = session_.Screen();

        std::string text;
        if (c.format) {
            text = c.format;
            text.replace(text.find("%ls"), 3, name);
        }
        win16::gdi::Surface expected = ExpectedText(session_, window_, text);
        EXPECT_TRUE(SameScreen(drawn, expected)) << "expected the text \"" << text << "\"";
        if (c.format) {
            EXPECT_GT(LitPixelsOutside(drawn, 0, 0, 0, 0), 0) << "no text was drawn";
        }
    }
}

TEST_F(LoaderTest, TheLongestNameFitsTheMessage) {
    std::string name(45, 'n');
    name += ".bmp";  // 49 characters, the longest an entry holds
    lstrcpy(BitmapTable[0], name.c_str());
    std::string bytes = "BM" + std::string(20, '\0');  // a file header and half an information header
    WriteFile(name, bytes);
    NextSlot = 0;
    EXPECT_EQ(LoadNextBitmap(window_), 0);
    std::string expected = "Unsuccessful read of bitmap (err 1) '" + name + "' - remove this bitmap from your list.";
    EXPECT_EQ(expected.size(), 124u);
    EXPECT_EQ(std::string(LoadMessage), expected);
}

TEST_F(LoaderTest, AFailureStopsTheTimerWhenThereIsOne) {
    SlideTimer = SetTimer(window_, SLIDE_TIMER_ID, 10000, nullptr);
    ASSERT_NE(SlideTimer, 0);
    long before = session_.Counts().timers;
    lstrcpy(BitmapTable[0], "absent.bmp");
    EXPECT_EQ(LoadNextBitmap(window_), 0);
    EXPECT_EQ(session_.Counts().timers, before - 1);
    SlideTimer = 0;
}

TEST_F(LoaderTest, NoBufferFailsTheLoadWithTheMemoryText) {
    // The slideshow window could not allocate its buffer: nothing may be written anywhere.
    GlobalFree(DibBuffer);
    DibBuffer = nullptr;
    WriteFile("ok.bmp", Bytes(HonestBmp(4, 4, 8)));
    lstrcpy(BitmapTable[0], "ok.bmp");
    PaintBlack(window_);
    EXPECT_EQ(LoadNextBitmap(window_), 0);
    win16::gdi::Surface drawn = session_.Screen();
    win16::gdi::Surface expected = ExpectedText(
        session_, window_, "Can't reallocate DIB info 'ok.bmp' - remove - remove this bitmap from your list.");
    EXPECT_TRUE(SameScreen(drawn, expected));
    EXPECT_EQ(DibBuffer, nullptr);
}

}  // namespace
