// Columns copied or drawn side by side into the screen may be held back and carried out
// together. Whatever call comes between them, it must see and leave what it would if every column
// had been carried out at once: each case runs a few columns, one other call, a few more columns,
// then compares what the call read and the screen's pixels with holding on and off.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gdi/gdi_fixture.h"
#include "support/screen_changes.h"

using namespace win16::test;
namespace gdi = win16::gdi;

namespace {

constexpr int kW = 40, kH = 24;

// A 24-bit DIB of w x h whose pixels all differ (salted), bottom-up.
Dib Picture(int w, int h, unsigned salt) {
    Dib d = MakeHeader(w, h, 24, 0);
    std::vector<std::vector<uint32_t>> grid(h, std::vector<uint32_t>(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) grid[y][x] = (0x10000 * (y + 1) + 0x100 * (x + 7) + salt * 31) & 0xFFFFFF;
    d.bits = PackRows(grid, 24, false);
    return d;
}

// The pixels of the bitmap selected in a memory DC.
std::vector<uint32_t> BitmapPixels(HDC dc, int w, int h) {
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
}

struct World {
    HDC screen = nullptr;
    HDC memory = nullptr;
    HBITMAP picture = nullptr;
    HGDIOBJ kept = nullptr;
    HPEN pen = nullptr;
};

// Columns [from, to) of the picture into the screen at (x + 3, 2), one call each.
void Columns(World& w, int from, int to) {
    for (int x = from; x < to; ++x) BitBlt(w.screen, x + 3, 2, 1, kH - 6, w.memory, x, 1, SRCCOPY);
}
// The wipe's vertical lines over [from, to).
void Lines(World& w, int from, int to) {
    HGDIOBJ old = SelectObject(w.screen, Obj(w.pen));
    for (int x = from; x < to; ++x) {
        MoveTo(w.screen, x, 1);
        LineTo(w.screen, x, kH - 1);
    }
    SelectObject(w.screen, old);
}

struct Case {
    const char* name;
    // The call between the columns; what it read goes into `read`.
    std::function<void(World&, std::vector<uint32_t>& read)> between;
};

struct Outcome {
    std::vector<uint32_t> read;
    std::vector<uint32_t> screen;
};

Outcome RunCase(const Case& c, bool hold) {
    gdi::HoldOutput(hold);
    gdi::CreateScreen(kW, kH);
    World w;
    w.screen = gdi::CreateScreenDC(POINT{0, 0}, {RECT{0, 0, kW, kH}});
    // A screen that is not black, so that every write shows.
    HBRUSH grey = CreateSolidBrush(RGB(90, 100, 110));
    RECT all{0, 0, kW, kH};
    FillRect(w.screen, &all, grey);
    DeleteObject(Obj(grey));
    w.memory = CreateCompatibleDC(w.screen);
    w.picture = CreateCompatibleBitmap(w.screen, kW, kH);
    Dib pic = Picture(kW, kH, 1);
    SetDIBits(w.screen, w.picture, 0, kH, pic.bits.data(), pic.bmi(), DIB_RGB_COLORS);
    w.kept = SelectObject(w.memory, Obj(w.picture));
    w.pen = CreatePen(PS_SOLID, 1, RGB(200, 10, 40));

    Outcome out;
    Columns(w, 2, 12);
    Lines(w, 20, 26);
    c.between(w, out.read);
    Columns(w, 12, 18);
    Lines(w, 26, 30);
    Columns(w, 0, 2);

    const gdi::Surface& s = *gdi::Screen();
    out.screen.assign(s.pixels.begin(), s.pixels.end());
    SelectObject(w.memory, w.kept);
    if (w.picture) DeleteObject(Obj(w.picture));
    DeleteDC(w.memory);
    DeleteObject(Obj(w.pen));
    gdi::DestroyScreenDC(w.screen);
    gdi::AttachScreen(nullptr);
    gdi::HoldOutput(true);
    return out;
}

TEST(HeldColumns, EveryCallBetweenThemSeesAndLeavesWhatItWouldWithoutHolding) {
    const Case cases[] = {
        {"nothing", [](World&, std::vector<uint32_t>&) {}},
        {"GetPixel inside the held columns",
         [](World& w, std::vector<uint32_t>& read) {
             for (int x = 0; x < kW; x += 3) read.push_back(GetPixel(w.screen, x, 5));
         }},
        {"a copy of the screen into another bitmap",
         [](World& w, std::vector<uint32_t>& read) {
             HDC dc = CreateCompatibleDC(w.screen);
             HBITMAP b = CreateCompatibleBitmap(w.screen, kW, kH);
             HGDIOBJ old = SelectObject(dc, Obj(b));
             BitBlt(dc, 0, 0, kW, kH, w.screen, 0, 0, SRCCOPY);
             read = BitmapPixels(dc, kW, kH);
             SelectObject(dc, old);
             DeleteObject(Obj(b));
             DeleteDC(dc);
         }},
        {"a column of the screen copied into another bitmap",
         [](World& w, std::vector<uint32_t>& read) {
             HDC dc = CreateCompatibleDC(w.screen);
             HBITMAP b = CreateCompatibleBitmap(w.screen, 1, kH);
             HGDIOBJ old = SelectObject(dc, Obj(b));
             BitBlt(dc, 0, 0, 1, kH, w.screen, 8, 0, SRCCOPY);
             read = BitmapPixels(dc, 1, kH);
             SelectObject(dc, old);
             DeleteObject(Obj(b));
             DeleteDC(dc);
         }},
        {"the source picture changed by SetDIBits",
         [](World& w, std::vector<uint32_t>&) {
             Dib other = Picture(kW, kH, 9);
             SetDIBits(w.screen, w.picture, 0, kH, other.bits.data(), other.bmi(), DIB_RGB_COLORS);
         }},
        {"the source picture drawn on",
         [](World& w, std::vector<uint32_t>&) {
             RECT r{0, 0, kW, kH / 2};
             FillRect(w.memory, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
         }},
        {"the source picture deleted and another made in its memory",
         [](World& w, std::vector<uint32_t>&) {
             SelectObject(w.memory, w.kept);
             DeleteObject(Obj(w.picture));
             w.picture = CreateCompatibleBitmap(w.screen, kW, kH);
             Dib other = Picture(kW, kH, 5);
             SetDIBits(w.screen, w.picture, 0, kH / 2, other.bits.data(), other.bmi(), DIB_RGB_COLORS);
             SelectObject(w.memory, Obj(w.picture));
         }},
        {"another picture selected into the source DC",
         [](World& w, std::vector<uint32_t>&) {
             HBITMAP b = CreateCompatibleBitmap(w.screen, kW, kH);
             Dib other = Picture(kW, kH, 3);
             SetDIBits(w.screen, b, 0, kH, other.bits.data(), other.bmi(), DIB_RGB_COLORS);
             SelectObject(w.memory, Obj(b));
             DeleteObject(Obj(w.picture));
             w.picture = b;
         }},
        {"a rectangle filled over the held columns",
         [](World& w, std::vector<uint32_t>&) {
             RECT r{5, 4, 24, 9};
             FillRect(w.screen, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
         }},
        {"the screen inverted over them",
         [](World& w, std::vector<uint32_t>&) { PatBlt(w.screen, 0, 3, kW, 10, DSTINVERT); }},
        {"a row copied across them",
         [](World& w, std::vector<uint32_t>&) { BitBlt(w.screen, 0, 6, kW, 1, w.memory, 0, 20, SRCCOPY); }},
        {"the same columns again from elsewhere",
         [](World& w, std::vector<uint32_t>&) {
             for (int x = 4; x < 9; ++x) BitBlt(w.screen, x + 3, 2, 1, kH - 6, w.memory, x + 20, 3, SRCCOPY);
         }},
        {"a column copied with another raster operation",
         [](World& w, std::vector<uint32_t>&) { BitBlt(w.screen, 7, 0, 1, kH, w.memory, 1, 0, SRCINVERT); }},
        {"the screen copied onto itself",
         [](World& w, std::vector<uint32_t>&) { BitBlt(w.screen, 1, 1, 20, 10, w.screen, 6, 3, SRCCOPY); }},
        {"a column of the screen copied onto itself",
         [](World& w, std::vector<uint32_t>&) { BitBlt(w.screen, 30, 0, 1, kH, w.screen, 7, 0, SRCCOPY); }},
        {"lines drawn with another pen over the columns",
         [](World& w, std::vector<uint32_t>&) {
             HPEN other = CreatePen(PS_SOLID, 1, RGB(0, 250, 0));
             HGDIOBJ old = SelectObject(w.screen, Obj(other));
             for (int x = 6; x < 23; ++x) {
                 MoveTo(w.screen, x, 0);
                 LineTo(w.screen, x, kH / 2);
             }
             SelectObject(w.screen, old);
             DeleteObject(Obj(other));
         }},
        {"lines drawn by XOR over the columns and the lines",
         [](World& w, std::vector<uint32_t>&) {
             int old = SetROP2(w.screen, R2_XORPEN);
             Lines(w, 8, 24);
             SetROP2(w.screen, old);
         }},
        {"a picture set straight onto the screen",
         [](World& w, std::vector<uint32_t>&) {
             Dib other = Picture(12, 8, 7);
             SetDIBitsToDevice(w.screen, 4, 3, 12, 8, 0, 0, 0, 8, other.bits.data(), other.bmi(), DIB_RGB_COLORS);
         }},
        {"text over them",
         [](World& w, std::vector<uint32_t>&) { TextOut(w.screen, 2, 4, "Held", 4); }},
        {"a clip that splits the next columns",
         [](World& w, std::vector<uint32_t>&) { ExcludeClipRect(w.screen, 0, 8, kW, 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome immediate = RunCase(c, false);
        Outcome held = RunCase(c, true);
        EXPECT_EQ(held.read, immediate.read);
        ASSERT_EQ(held.screen.size(), immediate.screen.size());
        for (size_t i = 0; i < held.screen.size(); ++i)
            ASSERT_EQ(held.screen[i], immediate.screen[i]) << "at " << i % kW << "," << i / kW;
    }
}

// The display reads the screen only after settling it: until then held columns are not in its
// pixels, after it they all are, and the observer heard of every column as it was made.
TEST(HeldColumns, LandWhenTheScreenIsSettledAndAreReportedAsMade) {
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "held" : "immediate");
        gdi::HoldOutput(hold);
        gdi::Surface& s = gdi::CreateScreen(kW, kH);
        const uint32_t* raw = s.pixels.data();
        World w;
        w.screen = gdi::CreateScreenDC(POINT{0, 0}, {RECT{0, 0, kW, kH}});
        w.memory = CreateCompatibleDC(w.screen);
        w.picture = CreateCompatibleBitmap(w.screen, kW, kH);
        Dib pic = Picture(kW, kH, 2);
        SetDIBits(w.screen, w.picture, 0, kH, pic.bits.data(), pic.bmi(), DIB_RGB_COLORS);
        w.kept = SelectObject(w.memory, Obj(w.picture));
        std::vector<std::pair<RECT, gdi::ScreenWrite>> seen;
        std::optional<ScreenChangeWatch> watch(std::in_place, [&](const RECT& r, gdi::ScreenWrite how) { seen.push_back({r, how}); });
        Columns(w, 0, 5);
        ASSERT_EQ(seen.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(seen[i].first.left, i + 3);
            EXPECT_EQ(seen[i].first.right, i + 4);
            EXPECT_EQ(seen[i].first.top, 2);
            EXPECT_EQ(seen[i].first.bottom, kH - 4);
            EXPECT_EQ(seen[i].second, gdi::ScreenWrite::Strip);
        }
        const uint32_t expected = 0x10000 * 2 + 0x100 * (4 + 7) + 2 * 31;  // the picture's (4, 1) at the screen's (7, 2)
        EXPECT_EQ(raw[2 * kW + 7] == (expected & 0xFFFFFF), !hold) << "held output is not in the pixels yet";
        gdi::SettleScreen();
        EXPECT_EQ(raw[2 * kW + 7], expected & 0xFFFFFF);
        watch.reset();
        SelectObject(w.memory, w.kept);
        DeleteObject(Obj(w.picture));
        DeleteDC(w.memory);
        gdi::DestroyScreenDC(w.screen);
        gdi::AttachScreen(nullptr);
    }
    gdi::HoldOutput(true);
}

}  // namespace
