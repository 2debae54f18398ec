// GDI may hold a reveal's columns and the wipe's lines back and carry them out together. For the
// slideshow's whole tick (the wipe, then each of the five reveals) of pictures narrower, wider and
// as large as the screen, at every screen size the tests use, the display must get what it gets
// when every call is carried out at once: the same screen at every present, the same record of
// copies and the same changed rectangles with their kinds. Presents come where a display's pacer
// puts them, between any two of the program's calls, so they are taken at irregular counts of
// changes, and after the tick.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "program/saver_fixtures.h"
#include "support/screen_changes.h"

using namespace win16::test;
namespace gdi = win16::gdi;

namespace {

uint64_t Hash(const uint32_t* p, size_t n) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(p), n * sizeof(uint32_t)));
}

struct Change {
    RECT r;
    gdi::ScreenWrite how;
    bool operator==(const Change& o) const {
        return r.left == o.r.left && r.top == o.r.top && r.right == o.r.right && r.bottom == o.r.bottom && how == o.how;
    }
};

struct Tick {
    std::vector<Change> changes;
    std::vector<uint64_t> presents;  // the screen at each present
    std::vector<std::tuple<int, int, int, int, int, int, DWORD, int, int, int, int>> log;
    int presentsWithHeldOutput = 0;  // presents whose pixels lacked output until settled
};

// One tick of `bmp` with `reveal`, presents after irregular counts of changes up to `most`.
Tick ShowTick(HeadlessSession& session, HWND window, const BmpFile& bmp, int reveal, unsigned most, bool hold) {
    gdi::HoldOutput(hold);
    EXPECT_TRUE(WriteBmp(session.PathInWindowsDir("h.bmp"), bmp));
    lstrcpy(BitmapTable[0], "h.bmp");
    NextSlot = 0;
    ReleasePicture();
    EXPECT_EQ(LoadNextBitmap(window), 1);
    ImageLoaded = 1;
    // The same screen before each tick, not black, so that the wipe's every line shows.
    HDC hdc = GetDC(window);
    RECT all{0, 0, static_cast<int16_t>(ScreenWidth), static_cast<int16_t>(ScreenHeight)};
    HBRUSH brush = CreateSolidBrush(RGB(120, 60, 200));
    FillRect(hdc, &all, brush);
    DeleteObject((HGDIOBJ)brush);
    ReleaseDC(window, hdc);

    const gdi::Surface& screen = *gdi::Screen();
    const uint32_t* raw = screen.pixels.data();
    const size_t n = screen.pixels.size();
    Tick tick;
    uint32_t random = 12345;
    unsigned count = 0, next = 1;
    std::optional<ScreenChangeWatch> watch(std::in_place, [&](const RECT& r, gdi::ScreenWrite how) {
        tick.changes.push_back({r, how});
        if (++count < next) return;
        random = random * 1103515245u + 12345u;
        next = count + 1 + (random >> 16) % most;
        const uint64_t before = Hash(raw, n);
        gdi::SettleScreen();
        const uint64_t after = Hash(raw, n);
        tick.presents.push_back(after);
        if (before != after) ++tick.presentsWithHeldOutput;
    });
    SetClockLowBits(SeedFor(reveal));
    gdi::ClearBltLog();
    ShowBitmap(window);
    watch.reset();
    tick.presents.push_back(Hash(gdi::Screen()->pixels.data(), n));
    for (const gdi::BltRecord& b : session.BltLog())
        tick.log.emplace_back(b.x, b.y, b.width, b.height, b.xSrc, b.ySrc, b.rop, b.written.left, b.written.top,
                              b.written.right, b.written.bottom);
    gdi::HoldOutput(true);
    return tick;
}

TEST(HeldReveal, EveryRevealAndWipeShowsAndReportsAsWithoutHolding) {
    struct Size {
        int w, h;
    };
    // The screen sizes of the tests (the reveal's own, the small scripted runs, the default).
    const Size sizes[] = {{16, 12}, {150, 100}, {320, 240}, {640, 480}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        HeadlessSession session({.width = size.w, .height = size.h});
        HWND window = MakePlainWindow();
        ASSERT_NE(window, nullptr);
        ResetLoader();
        ScreenWidth = static_cast<int16_t>(size.w);
        ScreenHeight = static_cast<int16_t>(size.h);
        const Size pictures[] = {{size.w / 2 + 1, size.h / 2 + 1}, {size.w + 5, size.h + 3}, {size.w, size.h},
                                 {size.w / 3 + 2, size.h + 4}};
        const unsigned most = static_cast<unsigned>(size.w / 6 + 2);
        int held = 0;
        for (const Size& p : pictures) {
            BmpFile bmp = HonestBmp(p.w, p.h, 24, static_cast<unsigned>(p.w * 7 + p.h));
            for (int reveal = 0; reveal < 5; ++reveal) {
                SCOPED_TRACE("picture " + std::to_string(p.w) + "x" + std::to_string(p.h) + ", reveal " +
                             std::to_string(reveal));
                Tick immediate = ShowTick(session, window, bmp, reveal, most, false);
                Tick holding = ShowTick(session, window, bmp, reveal, most, true);
                EXPECT_EQ(immediate.presentsWithHeldOutput, 0);
                held += holding.presentsWithHeldOutput;
                ASSERT_EQ(holding.changes.size(), immediate.changes.size());
                EXPECT_TRUE(holding.changes == immediate.changes);
                EXPECT_EQ(holding.log, immediate.log);
                ASSERT_EQ(holding.presents.size(), immediate.presents.size());
                for (size_t i = 0; i < holding.presents.size(); ++i)
                    ASSERT_EQ(holding.presents[i], immediate.presents[i]) << "present " << i;
            }
        }
        // Not a comparison of two immediate runs: output was held at some presents.
        EXPECT_GT(held, 0);
        ReleasePicture();
        FreeLoader();
    }
}

}  // namespace
