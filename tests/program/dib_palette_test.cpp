// The picture's palette and its colour-index table: sizes, entries and indices built from a loaded
// DibBuffer, the 24-bit cases, and the message boxes the renderer shows when either cannot be made.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "program/saver_fixtures.h"

using namespace win16::test;

namespace {

class PaletteTest : public LoaderFixture {
protected:
    // Loads a picture through the real loader, so DibBuffer is exactly what the renderer gets.
    void Load(const BmpFile& bmp) {
        ASSERT_TRUE(win16::test::WriteBmp(session_.PathInWindowsDir("p.bmp"), bmp));
        lstrcpy(BitmapTable[0], "p.bmp");
        NextSlot = 0;
        ASSERT_EQ(LoadNextBitmap(window_), 1);
    }

    std::vector<PALETTEENTRY> Entries(HPALETTE palette) {
        UINT n = GetPaletteEntries(palette, 0, 0, nullptr);
        std::vector<PALETTEENTRY> e(n);
        if (n) GetPaletteEntries(palette, 0, n, e.data());
        return e;
    }

    std::vector<uint8_t> BlockBytes(HGLOBAL block) {
        std::vector<uint8_t> bytes(GlobalSize(block));
        const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(block));
        std::memcpy(bytes.data(), p, bytes.size());
        GlobalUnlock(block);
        return bytes;
    }
};

TEST_F(PaletteTest, SizesAndIndicesFollowTheColourCount) {
    struct Case {
        const char* what;
        uint16_t bitCount;
        std::optional<uint32_t> clrUsed;
        unsigned tableEntries;
        unsigned entries;     // palette entries and index words
        DWORD indexBlock;     // bytes
    };
    const Case cases[] = {
        {"16 colours", 4, std::nullopt, 16, 16, 72},
        {"256 colours", 8, std::nullopt, 256, 256, 552},
        {"monochrome", 1, std::nullopt, 2, 2, 44},
        {"8 bits with biClrUsed 5", 8, 5u, 5, 5, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpFile bmp = HonestBmp(6, 3, c.bitCount);
        bmp.palette = DistinctColours(c.tableEntries, c.bitCount);
        bmp.clrUsed = c.clrUsed.value_or(0);
        Load(bmp);

        LPBITMAPINFO dib = static_cast<LPBITMAPINFO>(GlobalLock(DibBuffer));
        long localBefore = session_.Counts().localBlocks.live;
        HPALETTE palette = CreateDibPalette(dib);
        EXPECT_EQ(session_.Counts().localBlocks.live, localBefore) << "the LOGPALETTE block is freed";
        HGLOBAL table = CreateIndexTable(dib);
        std::vector<uint8_t> header(reinterpret_cast<uint8_t*>(dib), reinterpret_cast<uint8_t*>(dib) + 40);
        GlobalUnlock(DibBuffer);
        ASSERT_NE(palette, nullptr);
        ASSERT_NE(table, nullptr);

        std::vector<PALETTEENTRY> entries = Entries(palette);
        ASSERT_EQ(entries.size(), c.entries);
        for (unsigned i = 0; i < c.entries; ++i) {
            uint32_t rgb = bmp.palette[i];
            EXPECT_EQ(entries[i].peRed, (rgb >> 16) & 0xFF) << i;
            EXPECT_EQ(entries[i].peGreen, (rgb >> 8) & 0xFF) << i;
            EXPECT_EQ(entries[i].peBlue, rgb & 0xFF) << i;
            EXPECT_EQ(entries[i].peFlags, 0) << i;
        }

        EXPECT_EQ(GlobalFlags(table) & GMEM_LOCKCOUNT, 0u) << "returned unlocked";
        std::vector<uint8_t> index = BlockBytes(table);
        ASSERT_EQ(index.size(), c.indexBlock);
        EXPECT_TRUE(std::equal(header.begin(), header.end(), index.begin())) << "a copy of the header";
        for (unsigned i = 0; i < c.entries; ++i) EXPECT_EQ(Le16(index, 40 + 2 * i), i);

        DeleteObject((HGDIOBJ)palette);
        GlobalFree(table);
    }
}

TEST_F(PaletteTest, EntryBytesBecomeRedGreenBlueAndTheReservedByteIsDropped) {
    BmpFile bmp = HonestBmp(2, 2, 1);
    bmp.palette = {0x302010, 0xFFFFFF};
    std::vector<uint8_t> bytes = win16::test::EncodeBmp(bmp);
    bytes[54 + 3] = 0x40;  // the reserved byte of the first entry
    ASSERT_TRUE(win16::test::WriteWholeFile(session_.PathInWindowsDir("p.bmp"), std::string(bytes.begin(), bytes.end())));
    lstrcpy(BitmapTable[0], "p.bmp");
    ASSERT_EQ(LoadNextBitmap(window_), 1);
    LPBITMAPINFO dib = static_cast<LPBITMAPINFO>(GlobalLock(DibBuffer));
    ASSERT_EQ(reinterpret_cast<uint8_t*>(dib)[40], 0x10);
    ASSERT_EQ(reinterpret_cast<uint8_t*>(dib)[43], 0x40);
    HPALETTE palette = CreateDibPalette(dib);
    GlobalUnlock(DibBuffer);
    std::vector<PALETTEENTRY> e = Entries(palette);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].peRed, 0x30);
    EXPECT_EQ(e[0].peGreen, 0x20);
    EXPECT_EQ(e[0].peBlue, 0x10);
    EXPECT_EQ(e[0].peFlags, 0);
    DeleteObject((HGDIOBJ)palette);
}

TEST_F(PaletteTest, ALongerHeaderPutsTableAndIndicesFurtherIn) {
    // The table follows the whole header in the file, and goes to offset biSize of the buffer.
    BmpFile bmp = HonestBmp(4, 2, 4);
    bmp.headerSize = 64;
    Load(bmp);
    EXPECT_EQ(BitsOffset, 64 + 64);
    LPBITMAPINFO dib = static_cast<LPBITMAPINFO>(GlobalLock(DibBuffer));
    HPALETTE palette = CreateDibPalette(dib);
    HGLOBAL table = CreateIndexTable(dib);
    GlobalUnlock(DibBuffer);
    std::vector<PALETTEENTRY> e = Entries(palette);
    ASSERT_EQ(e.size(), 16u);
    for (unsigned i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].peRed, (bmp.palette[i] >> 16) & 0xFF);
        EXPECT_EQ(e[i].peGreen, (bmp.palette[i] >> 8) & 0xFF);
        EXPECT_EQ(e[i].peBlue, bmp.palette[i] & 0xFF);
    }
    std::vector<uint8_t> index = BlockBytes(table);
    ASSERT_EQ(index.size(), 64u + 32u);
    for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(Le16(index, 64 + 2 * i), i);
    DeleteObject((HGDIOBJ)palette);
    GlobalFree(table);
}

TEST_F(PaletteTest, ACountWhoseRecordWouldWrapSixteenBitsGetsNoPalette) {
    // 8 + 4 x 16382 is 65536: such a record cannot be allocated in 16 bits, so none is made.
    std::vector<uint8_t> dib(40 + 4 * 16382, 0);
    dib[0] = 40;
    dib[kBiClrUsed] = 16382 & 0xFF;
    dib[kBiClrUsed + 1] = 16382 >> 8;
    long before = session_.Counts().localBlocks.live;
    EXPECT_EQ(CreateDibPalette(reinterpret_cast<LPBITMAPINFO>(dib.data())), nullptr);
    EXPECT_EQ(session_.Counts().localBlocks.live, before);
    // The largest count that fits still works.
    dib[kBiClrUsed] = 16381 & 0xFF;
    dib[kBiClrUsed + 1] = 16381 >> 8;
    HPALETTE palette = CreateDibPalette(reinterpret_cast<LPBITMAPINFO>(dib.data()));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(Entries(palette).size(), 16381u);
    DeleteObject((HGDIOBJ)palette);
}

TEST_F(PaletteTest, TrueColourGetsAPaletteOnlyWithATableAndNeverAnIndexTable) {
    BmpFile withTable = HonestBmp(8, 4, 24);
    withTable.palette = DistinctColours(236);
    withTable.clrUsed = 236;
    Load(withTable);
    ImageLoaded = 1;
    ShowBitmap(window_);
    ASSERT_NE(ImagePalette, nullptr);
    EXPECT_EQ(Entries(ImagePalette).size(), 236u);
    EXPECT_EQ(IndexTable, nullptr);
    ReleasePicture();

    Load(HonestBmp(8, 4, 24));
    ImageLoaded = 1;
    ShowBitmap(window_);
    EXPECT_EQ(ImagePalette, nullptr);
    EXPECT_EQ(IndexTable, nullptr);
    ReleasePicture();
}

// ---- The renderer's message boxes when memory runs out -------------------------------------

class PaletteFailureTest : public ::testing::Test {};

struct BoxCase {
    const char* what;
    int headerSize;
    uint16_t bitCount;
    DWORD headroom;  // bytes of memory the platform still gives after the load
    const char* text;
    const char* caption;
    bool paletteKept;
};

TEST_F(PaletteFailureTest, EachShowsItsBoxStopsTheTimerAndReleasesEverythingOnce) {
    const BoxCase cases[] = {
        // 256 colours need a 1032-byte LOGPALETTE block.
        {"palette", 40, 8, 512, "Can't create palette", "Error Creating Palette", false},
        // A long header makes the index table (4040 + 4 bytes) larger than the LOGPALETTE (16).
        {"index table", 4040, 1, 1024, "Can't create Indexed color table", "Error creating color table", true},
    };
    // The same on a true-colour screen and on a 256-colour one, where the palette is realised.
    for (int bits : {24, 8}) {
        for (const BoxCase& c : cases) {
            SCOPED_TRACE(c.what + std::string(bits == 8 ? " at 8 bits" : " at 24 bits"));
            win16::test::TempDir dir;
            std::string dumpFile = dir / "box.txt";
            win16::test::HeadlessSession session({.bits = bits, .script = {"dump " + dumpFile, "key RETURN"}});
            HWND window = MakePlainWindow();
            ResetLoader();
            ScreenWidth = 640;
            ScreenHeight = 480;
            BmpFile bmp = HonestBmp(8, 4, c.bitCount);
            bmp.headerSize = c.headerSize;
            ASSERT_TRUE(win16::test::WriteBmp(session.PathInWindowsDir("p.bmp"), bmp));
            lstrcpy(BitmapTable[0], "p.bmp");
            ASSERT_EQ(LoadNextBitmap(window), 1);
            ImageLoaded = 1;
            SlideTimer = SetTimer(window, SLIDE_TIMER_ID, 10000, nullptr);
            long timersBefore = session.Counts().timers;
            long dcsBefore = session.Counts().gdi.dcs;
            long bitmapsBefore = session.Counts().gdi.bitmaps;

            win16::kernel::PlatformSettings settings = win16::kernel::Settings();
            uint64_t oldLimit = settings.memoryLimit;
            settings.memoryLimit = win16::kernel::LiveBlockBytes() + c.headroom;
            win16::kernel::SetSettings(settings);
            ShowBitmap(window);
            settings.memoryLimit = oldLimit;
            win16::kernel::SetSettings(settings);

            std::string dump;
            ASSERT_TRUE(win16::test::ReadWholeFile(dumpFile, dump)) << "no message box came up";
            EXPECT_NE(dump.find(c.text), std::string::npos) << dump;
            EXPECT_NE(dump.find(c.caption), std::string::npos) << dump;
            EXPECT_EQ(session.Counts().timers, timersBefore - 1) << "timer 200 stopped before the box";
            EXPECT_EQ(session.Counts().gdi.dcs, dcsBefore) << "the window DC released, no off-screen DC left";
            EXPECT_EQ(session.Counts().gdi.bitmaps, bitmapsBefore) << "no off-screen bitmap made";
            EXPECT_EQ(OffscreenDC, nullptr);
            EXPECT_EQ(OffscreenBitmap, nullptr);
            EXPECT_EQ(GlobalFlags(DibBuffer) & GMEM_LOCKCOUNT, 0u) << "DibBuffer unlocked";
            EXPECT_EQ(ImagePalette != nullptr, c.paletteKept);
            EXPECT_EQ(IndexTable, nullptr);

            long palettesBefore = session.Counts().gdi.palettes;
            ReleasePicture();
            EXPECT_EQ(session.Counts().gdi.palettes, palettesBefore - (c.paletteKept ? 1 : 0));
            EXPECT_EQ(session.Counts().gdi.doubleDeletes, 0);
            EXPECT_EQ(session.Counts().gdi.selectedDeletes, 0);
            SlideTimer = 0;
            FreeLoader();
        }
    }
}

}  // namespace
