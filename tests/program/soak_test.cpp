// Endurance: ten thousand pictures through the real saver window on the virtual clock, cycling
// through every depth and shape the loader takes, must end with exactly the live objects and the
// memory of the end of the first cycle; and each way a load can fail, run on its own (a failure
// stops the show for good), must leave nothing behind once the window is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvanel_ids.h"
#include "program/saver_fixtures.h"
#include "program/saver_run.h"

// The sanitizer's quarantine of freed memory would grow the process for the whole run; the
// soak is about the program's and the platform's own memory.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=1"; }

namespace {

using namespace win16::test;

// Run-length streams: per row a few runs and an end of line, then the end of the picture.
BmpFile Rle(int width, int height, bool four) {
    BmpFile bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bitCount = four ? 4 : 8;
    bmp.compression = four ? BI_RLE4 : BI_RLE8;
    bmp.palette = DistinctColours(four ? 16 : 256, 3);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; x += 16) {
            int run = width - x < 16 ? width - x : 16;
            bmp.bits.push_back(static_cast<uint8_t>(run));
            bmp.bits.push_back(static_cast<uint8_t>(four ? ((row + x) & 15) << 4 | (x & 15) : (row * 7 + x) & 255));
        }
        bmp.bits.push_back(0);
        bmp.bits.push_back(0);
    }
    bmp.bits.push_back(0);
    bmp.bits.push_back(1);
    return bmp;
}

// Fifteen pictures, one for every entry of the list, on a 160 x 120 screen.
std::vector<BmpFile> Cycle() {
    std::vector<BmpFile> p;
    p.push_back(HonestBmp(64, 48, 1, 1));
    p.push_back(HonestBmp(64, 48, 4, 2));
    p.push_back(HonestBmp(64, 48, 8, 3));
    p.push_back(HonestBmp(64, 48, 24, 4));
    BmpFile tableTrue = HonestBmp(64, 48, 24, 5);  // 24 bits with a colour table of its own
    tableTrue.palette = DistinctColours(16, 5);
    tableTrue.clrUsed = 16;
    p.push_back(tableTrue);
    BmpFile fiveColours = HonestBmp(64, 48, 8, 6);
    fiveColours.palette = DistinctColours(5, 6);
    fiveColours.clrUsed = 5;
    for (uint8_t& b : fiveColours.bits) b %= 5;
    p.push_back(fiveColours);
    p.push_back(Rle(64, 48, false));
    p.push_back(Rle(64, 48, true));
    p.push_back(HonestBmp(200, 30, 8, 9));   // wider than the screen
    p.push_back(HonestBmp(40, 150, 4, 10));  // taller than the screen
    p.push_back(HonestBmp(160, 120, 24, 11));  // the screen's own size
    p.push_back(HonestBmp(1, 1, 1, 12));
    p.push_back(HonestBmp(33, 10, 4, 13));
    BmpFile gap = HonestBmp(63, 47, 8, 14);  // bits further into the file than the table ends
    gap.gap = std::vector<uint8_t>(37, 0xEE);
    p.push_back(gap);
    p.push_back(HonestBmp(63, 47, 4, 15));
    return p;
}

TEST(SaverSoak, TenThousandPicturesEndAsTheFirstCycleEnded) {
    std::vector<BmpFile> pictures = Cycle();
    const int cycle = static_cast<int>(pictures.size());
    const int kPictures = (10000 + cycle - 1) / cycle * cycle;  // whole cycles: the same picture last
    win16::test::HeadlessSession session(
        {.width = 160, .height = 120, .script = {"wait " + std::to_string(kPictures * 10000L + 5000)}});
    std::string ini = "[ScreenSaver.ORVANEL]\r\nSpeed=10\r\n";
    for (int i = 0; i < cycle; ++i) {
        std::string name = "p" + std::to_string(i + 1) + ".bmp";
        ASSERT_TRUE(win16::test::WriteBmp(session.PathInWindowsDir(name), pictures[i]));
        ini += "BITMAP" + std::to_string(i + 1) + "=" + name + "\r\n";
    }
    ASSERT_TRUE(win16::test::WriteWholeFile(session.PathInWindowsDir("control.ini"), ini));
    // The session's record of copies to the screen would grow with every strip of every reveal.
    win16::gdi::EnableBltLog(false);

    std::map<std::string, long> firstCycle, end;
    long firstResident = 0, halfResident = 0, endResident = 0;
    int shown = 0;
    int ticks = win16::test::RunSaver([&](int tick) {
        shown += ImageLoaded;
        if (tick == cycle) {
            firstCycle = win16::test::Live(session.Counts());
            firstResident = win16::test::ResidentBytes();
        }
        if (tick == kPictures / cycle / 2 * cycle) halfResident = win16::test::ResidentBytes();
        if (tick == kPictures) {
            end = win16::test::Live(session.Counts());
            endResident = win16::test::ResidentBytes();
        }
    });
    ASSERT_EQ(ticks, kPictures);
    EXPECT_EQ(shown, kPictures) << "a picture of the cycle failed to load";
    EXPECT_EQ(end, firstCycle);
    for (const char* fault : {"doubleDeletes", "selectedDeletes", "staleGdi", "globalDoubleFrees", "globalStale",
                              "localDoubleFrees", "fileDoubleCloses", "unlockErrors", "lockedNow"})
        EXPECT_EQ(end[fault], 0) << fault;
    // The allocators settle within the first thousand pictures or so; after that not a byte may
    // be kept a picture: over the second half even 50 bytes a picture would show.
    EXPECT_LE(endResident - firstResident, 2 << 20)
        << "resident " << firstResident << " after the first cycle, " << endResident << " at the end";
    EXPECT_LE(endResident - halfResident, 256 << 10)
        << "resident " << halfResident << " half-way, " << endResident << " at the end";
    win16::test::EndSaver();
}

struct FailureCase {
    const char* what;
    std::vector<uint8_t> file;  // empty: no such file at all
};

std::vector<uint8_t> Truncated(const BmpFile& bmp, size_t keep) {
    std::vector<uint8_t> b = win16::test::EncodeBmp(bmp);
    b.resize(keep);
    return b;
}

std::vector<FailureCase> Failures() {
    BmpFile good = HonestBmp(64, 48, 8, 21);
    BmpFile core = HonestBmp(8, 8, 8, 22);
    core.headerSize = 12;
    BmpFile huge = HonestBmp(64, 48, 24, 23);
    huge.sizeImage = 0xF0000000u;  // more than the platform's memory limit
    std::vector<uint8_t> notBitmap = win16::test::EncodeBmp(good);
    notBitmap[0] = 'X';
    return {{"missing file", {}},
            {"ten bytes", Truncated(good, 10)},
            {"not BM", notBitmap},
            {"short information header", Truncated(good, 30)},
            {"core header", win16::test::EncodeBmp(core)},
            {"reallocation fails", win16::test::EncodeBmp(huge)},
            {"short pixel data", Truncated(good, 14 + 40 + 1024 + 1000)}};
}

// Each failure after a good picture: the show stops at the failing tick, and once the window is
// destroyed every object, block, timer and file of the run is gone.
TEST(SaverSoak, EveryLoadFailureLeavesNothingBehind) {
    for (const FailureCase& c : Failures()) {
        SCOPED_TRACE(c.what);
        win16::test::HeadlessSession session({.width = 160, .height = 120, .script = {"wait 60000"}});
        ASSERT_TRUE(win16::test::WriteBmp(session.PathInWindowsDir("good.bmp"), HonestBmp(64, 48, 8, 20)));
        if (!c.file.empty()) {
            ASSERT_TRUE(win16::test::WriteWholeFile(session.PathInWindowsDir("bad.bmp"),
                                                    std::string(c.file.begin(), c.file.end())));
        }
        ASSERT_TRUE(win16::test::WriteWholeFile(session.PathInWindowsDir("control.ini"),
                                                "[ScreenSaver.ORVANEL]\r\nSpeed=10\r\nBITMAP1=good.bmp\r\n"
                                                "BITMAP2=bad.bmp\r\nBITMAP3=\r\n"));
        // The class icon is loaded once for the module and stays, as on Windows.
        LoadIcon(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(IDI_ORVANEL));
        std::map<std::string, long> before = win16::test::Live(session.Counts());
        std::vector<int> loaded;
        int ticks = win16::test::RunSaver([&](int) { loaded.push_back(ImageLoaded); });
        // Ticks at 10 s and 20 s; the failure at the second kills the timer, so none at 30 s.
        EXPECT_EQ(ticks, 2);
        EXPECT_EQ(loaded, (std::vector<int>{1, 0}));
        EXPECT_EQ(session.Counts().timers, before["timers"]) << "the failure stopped the timer";
        win16::test::EndSaver();
        EXPECT_EQ(win16::test::Live(session.Counts()), before);
    }
}

}  // namespace
