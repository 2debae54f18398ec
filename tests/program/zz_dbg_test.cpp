#include "program/saver_fixtures.h"
using namespace saver_test;
TEST(Dbg, X) {
    win16::test::HeadlessSession session({.width = 16, .height = 12});
    HWND w = MakePlainWindow();
    ResetLoader(); ScreenWidth=16; ScreenHeight=12;
    win16::test::BmpFile bmp = HonestBmp(10, 4, 24);
    win16::test::WriteBmp(session.PathInWindowsDir("r.bmp"), bmp);
    lstrcpy(BitmapTable[0], "r.bmp");
    ASSERT_EQ(LoadNextBitmap(w), 1);
    ImageLoaded = 1;
    ShowBitmap(w);
    for (int y=0;y<12;y++){ for(int x=0;x<16;x++) printf("%06x ", session.Pixel(x,y)); printf("\n"); }
    std::vector<uint8_t> d = DibBytes(); printf("size %zu clr %u img %u off %u\n", d.size(), Le32(d,32), Le32(d,20), BitsOffset);
}
