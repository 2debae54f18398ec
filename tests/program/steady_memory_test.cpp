// A slideshow of large pictures settles into the memory it already has: the platform keeps the
// memory of freed global blocks and bitmaps and hands it to the next block or bitmap of the same
// size, so that after the first pictures a picture costs next to no fresh pages (a first-touch
// fault costs more than converting the page) and the process stops growing. Pictures of two
// depths take turns, so that DibBuffer changes size on every tick as well.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "program/saver_fixtures.h"
#include "program/saver_run.h"

// The sanitizer's quarantine holds every freed allocation for a while and so takes fresh pages
// for the small ones of every strip copied; the test is about the platform's own memory.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=0"; }

namespace {

struct Usage {
    long minorFaults = 0;
    long peakResidentKb = 0;
};

Usage Now() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return {r.ru_minflt, r.ru_maxrss};
}

TEST(SteadyMemory, LargePicturesStopCostingFreshPagesAfterTheFirst) {
    const int kPictures = 50;
    const int kW = 1920, kH = 1080;
    // A small screen: the reveal is not what is measured, the picture's memory is.
    win16::test::HeadlessSession session(
        {.width = 320, .height = 240, .script = {"wait " + std::to_string(kPictures * 10000L + 5000)}});
    win16::gdi::EnableBltLog(false);
    ASSERT_TRUE(win16::test::WriteBmp(session.PathInWindowsDir("a.bmp"), win16::test::HonestBmp(kW, kH, 24, 1)));
    ASSERT_TRUE(win16::test::WriteBmp(session.PathInWindowsDir("b.bmp"), win16::test::HonestBmp(kW, kH, 8, 2)));
    ASSERT_TRUE(win16::test::WriteWholeFile(session.PathInWindowsDir("control.ini"),
                                            "[ScreenSaver.ORVANEL]\r\nSpeed=10\r\nBITMAP1=a.bmp\r\n"
                                            "BITMAP2=b.bmp\r\nBITMAP3=\r\n"));
    std::vector<Usage> after(kPictures + 1);
    int shown = 0;
    int ticks = win16::test::RunSaver([&](int tick) {
        shown += ImageLoaded;
        if (tick <= kPictures) after[tick] = Now();
    });
    win16::test::EndSaver();
    ASSERT_EQ(ticks, kPictures);
    ASSERT_EQ(shown, kPictures);

    // A picture's memory is about 8 MB of bitmap and 2 or 6 MB of DibBuffer: some 4000 pages
    // when it is fresh. After the first three pictures a picture may touch a few dozen.
    const long pagesPerPicture = (after[kPictures].minorFaults - after[3].minorFaults) / (kPictures - 3);
    EXPECT_LE(pagesPerPicture, 32) << "minor faults a picture after the third";
    EXPECT_LE(after[kPictures].peakResidentKb, after[3].peakResidentKb + after[3].peakResidentKb / 10)
        << "peak resident memory grew more than 10 % after the third picture";
}

}  // namespace
