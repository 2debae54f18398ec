// About 1 KB of file must not make the saver take about a gigabyte: bitmap pixels count against
// the platform's memory limit like global blocks, and a block the read never fills is not
// resident. Measured as the peak resident memory of the real executable, headless, over several
// ticks with the default limit; and a real 8K picture still shows.
//
// The sanitizers' own memory (shadow, quarantine) inflates a process's resident size, so under
// them the bound is on what a file costs beyond the same run of a small valid picture; without
// them it is on the whole process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/reuse_pool.h"  // WIN16_ASAN
#include "program/saver_fixtures.h"
#include "support/run_orvanel.h"

namespace {

using namespace win16::test;

constexpr long kMiB = 1024;  // in the KB that ru_maxrss counts
constexpr long kPeakLimitKb = 150 * kMiB;

// A 256-colour file with a lying header: 14 + 40 + 1024 bytes and then `bits`.
BmpFile Claiming(int width, int height, uint32_t compression, std::vector<uint8_t> bits, uint32_t sizeImage) {
    BmpFile bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bitCount = 8;
    bmp.compression = compression;
    bmp.palette = DistinctColours(256);
    bmp.bits = std::move(bits);
    bmp.sizeImage = sizeImage;
    return bmp;
}


// The saver on `name` for four ticks of ten seconds.
RunResult ShowFor4Ticks(TempDir& win, const std::string& name, const std::string& memoryLimit = "") {
    win.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=" + name + "\nBITMAP2=\n");
    std::vector<std::pair<std::string, std::string>> env;
    if (!memoryLimit.empty()) env.push_back({"WIN16_MEMORY", memoryLimit});
    return RunOrvanel({"/s"}, win.Path(),
                      {"wait 10000", "shot " + (win / "first.png"), "wait 30000", "dump " + (win / "d.txt"), "key SPACE"},
                      env);
}

TEST(MemoryLimit, TinyFilesClaimingHugePicturesStayWithinTheirMemory) {
    TempDir baseWin;
    ASSERT_TRUE(WriteBmp(baseWin / "small.bmp", HonestBmp(64, 64, 8)));
    RunResult base = ShowFor4Ticks(baseWin, "small.bmp");
    ASSERT_EQ(base.exitCode, 0) << base.err;

    struct Case {
        const char* name;
        BmpFile bmp;
        size_t fileSize;
        const char* text;  // what the first tick leaves at (10, 10); empty: no text
        const char* memoryLimit = "";  // WIN16_MEMORY; empty: the default
    } cases[] = {
        // A run-length picture says 16384 x 16384 in two bytes (end of picture): the off-screen
        // bitmap would take 1 GiB. It does not fit, and the renderer goes on without it.
        {"RLE8 claiming 16384 x 16384", Claiming(16384, 16384, 1 /* BI_RLE8 */, {0, 1}, 2), 1080, ""},
        // 11585 x 11585 fits the default limit (536,848,900 bytes of pixels): the bitmap is made
        // and shown, but the stream draws nothing, so its pages never become memory.
        {"RLE8 claiming 11585 x 11585", Claiming(11585, 11585, 1 /* BI_RLE8 */, {0, 1}, 2), 1080, ""},
        // 8 x 8 pixels whose biSizeImage says 1 GiB: the block for it does not fit.
        {"biSizeImage claiming 1 GiB", Claiming(8, 8, 0, std::vector<uint8_t>(64, 7), 1u << 30), 1142,
         "Can't reallocate DIB info 'claim.bmp' - remove - remove this bitmap from your list."},
        // The same under a limit it fits: the gigabyte is allocated, the read fills 64 bytes of it
        // and fails (a short read shows nothing), and the rest never becomes memory.
        {"biSizeImage claiming 1 GiB, under a 2 GiB limit", Claiming(8, 8, 0, std::vector<uint8_t>(64, 7), 1u << 30),
         1142, "", "2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir win;
        ASSERT_TRUE(WriteBmp(win / "claim.bmp", c.bmp));
        ASSERT_EQ(win.Read("claim.bmp").size(), c.fileSize);
        RunResult r = ShowFor4Ticks(win, "claim.bmp", c.memoryLimit);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::printf("%s: peak %ld KB, small picture %ld KB\n", c.name, r.peakResidentKb, base.peakResidentKb);
        EXPECT_NE(win.Read("d.txt").find(" bitmaps=0 "), std::string::npos) << win.Read("d.txt");
        std::optional<win16::gdi::Surface> shot = ReadPng(win / "first.png");
        ASSERT_TRUE(shot);
        if (*c.text) {
            win16::gdi::Surface expected(1, 1, 0);
            {
                HeadlessSession session;
                expected = ExpectedText(session, MakePlainWindow(), c.text);
            }
            long differ = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 640; ++x) differ += shot->Row(y)[x] != expected.Row(y)[x];
            EXPECT_EQ(differ, 0) << "not the reallocation text";
        }
#ifdef WIN16_ASAN
        EXPECT_LT(r.peakResidentKb - base.peakResidentKb, kPeakLimitKb - 30 * kMiB)
            << "peak " << r.peakResidentKb << " KB against " << base.peakResidentKb << " KB for a small picture";
#else
        EXPECT_LT(r.peakResidentKb, kPeakLimitKb) << "peak " << r.peakResidentKb << " KB";
#endif
    }
}

// An 8K true-colour picture (7680 x 4320, about 100 MB of file) fits the default limit: the
// screen shows its top left corner.
TEST(MemoryLimit, AnEightKPictureStillShows) {
    const int kW = 7680, kH = 4320;
    auto pixel = [](int x, int y) {
        return static_cast<uint32_t>((x * 7 + y) & 0xFF) << 16 | static_cast<uint32_t>((y * 3) & 0xFF) << 8 |
               static_cast<uint32_t>((x ^ y) & 0xFF);
    };
    BmpFile bmp;
    bmp.width = kW;
    bmp.height = kH;
    bmp.bitCount = 24;
    bmp.bits = PackRows(kW, kH, 24, pixel);
    TempDir win;
    ASSERT_TRUE(WriteBmp(win / "eight-k.bmp", bmp));
    bmp.bits = {};
    win.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=eight-k.bmp\nBITMAP2=\n");
    RunOptions options;
    options.args = {"/s"};
    options.windowsDir = win.Path();
    options.script = {"wait 10000", "shot " + (win / "s.png"), "key SPACE"};
    options.timeoutSeconds = 120;
    RunResult r = RunOrvanel(options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::optional<win16::gdi::Surface> shot = ReadPng(win / "s.png");
    ASSERT_TRUE(shot);
    long differ = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) differ += shot->Row(y)[x] != pixel(x, y);
    std::printf("8K: peak %ld KB\n", r.peakResidentKb);
    EXPECT_EQ(differ, 0) << "peak " << r.peakResidentKb << " KB\n" << r.err;
}

}  // namespace
