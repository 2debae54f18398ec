// The screens of 1994: a 256-colour screen with its system palette and the 16-colour VGA screen.
// What they report, how foreground and background realisations fill the system palette (checked
// against a model of it written here), the screen changing colour with the hardware palette, and
// every kind of colour going to the nearest one the device can show.
#include <algorithm>
#include <array>
#include <vector>

#include "gdi/gdi_fixture.h"
#include "support/palette_model.h"
#include "support/screen_changes.h"

using namespace win16::test;

namespace {

const std::vector<uint32_t> kStaticList(std::begin(kStatic), std::end(kStatic));
const std::vector<uint32_t> kVgaList(std::begin(kVga), std::end(kVga));

// The system palette of a 256-colour screen as the palette manager kept it. A foreground
// realisation frees the 236 middle entries, then gives each logical colour an exact match among
// the static colours and what it took so far, else the next free entry, else the nearest colour
// in use; the entries it did not take keep their old colours. Returns the entries that changed.
struct SystemPaletteModel {
    std::array<uint32_t, 256> colour{};
    std::array<bool, 256> used{};
    SystemPaletteModel() {
        for (int k = 0; k < 20; ++k) {
            int e = k < 10 ? k : 236 + k;
            colour[e] = kStatic[k];
            used[e] = true;
        }
    }
    int NearestUsed(uint32_t c) const {
        int best = -1;
        for (int i = 0; i < 256; ++i)
            if (used[i] && (best < 0 || Distance(colour[i], c) < Distance(colour[best], c))) best = i;
        return best;
    }
    int Foreground(const std::vector<uint32_t>& logical, std::vector<int>& mapping) {
        const std::array<uint32_t, 256> before = colour;
        for (int i = 10; i < 246; ++i) used[i] = false;
        int next = 10;
        mapping.clear();
        for (uint32_t c : logical) {
            int found = -1;
            for (int i = 0; i < 256 && found < 0; ++i)
                if (used[i] && colour[i] == c) found = i;
            if (found < 0 && next < 246) {
                found = next++;
                colour[found] = c;
                used[found] = true;
            }
            if (found < 0) found = NearestUsed(c);
            mapping.push_back(found);
        }
        int changed = 0;
        for (int i = 0; i < 256; ++i) changed += colour[i] != before[i];
        return changed;
    }
};

// n distinct colours, none of them static: red runs through n values, green and blue vary.
std::vector<uint32_t> Distinct(int n, int seed) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Px(static_cast<uint8_t>(i), static_cast<uint8_t>(37 * i + seed), static_cast<uint8_t>(11 * i + 3 * seed + 1)));
    return out;
}

class PaletteScreenTest : public ::testing::Test {
protected:
    static constexpr int kW = 32, kH = 16;
    win16::gdi::Surface screen{kW, kH, 0};
    HDC sdc = nullptr;

    void Start(int bits) {
        win16::gdi::AttachScreen(&screen, bits);
        sdc = win16::gdi::CreateScreenDC(POINT{0, 0}, {RECT{0, 0, kW, kH}});
    }
    void TearDown() override {
        if (sdc) win16::gdi::DestroyScreenDC(sdc);
        win16::gdi::AttachScreen(nullptr);
    }
    uint32_t Raw(int x, int y) const { return screen.Row(y)[x]; }
    // What the monitor shows at (x, y) now.
    uint32_t Shown(int x, int y) const {
        const uint32_t* colors = win16::gdi::HardwareColors();
        return colors ? colors[Raw(x, y) & 0xFF] : Raw(x, y);
    }
    static HPALETTE Make(const std::vector<uint32_t>& colours) {
        std::vector<uint8_t> buf(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(colours.size());
        for (size_t i = 0; i < colours.size(); ++i)
            lp->palPalEntry[i] = {static_cast<BYTE>(colours[i] >> 16), static_cast<BYTE>(colours[i] >> 8),
                                  static_cast<BYTE>(colours[i]), 0};
        return CreatePalette(lp);
    }
    // An 8-bit picture of the screen's size whose pixel i (row by row) is colour i mod n, drawn
    // as the saver draws one: converted with DIB_PAL_COLORS through the realised palette into a
    // compatible bitmap, then copied to the screen.
    void DrawThroughIndices(int n, int width = kW) {
        Dib dib = MakeHeader(width, kH, 8, n);
        std::vector<WORD> indices;
        for (int i = 0; i < n; ++i) indices.push_back(static_cast<WORD>(i));
        AddIndices(dib, indices);
        std::vector<std::vector<uint32_t>> grid(kH, std::vector<uint32_t>(width));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < width; ++x) grid[y][x] = static_cast<uint32_t>((y * kW + x) % n);
        dib.bits = PackRows(grid, 8, false);
        MemoryBitmap picture(sdc, width, kH);
        ASSERT_EQ(SetDIBits(sdc, picture.bitmap, 0, kH, dib.bits.data(), dib.bmi(), DIB_PAL_COLORS), kH);
        ASSERT_TRUE(BitBlt(sdc, 0, 0, width, kH, picture.dc, 0, 0, SRCCOPY));
    }
    std::vector<PALETTEENTRY> SystemEntries() {
        std::vector<PALETTEENTRY> e(256);
        EXPECT_EQ(GetSystemPaletteEntries(sdc, 0, 256, e.data()), 256u);
        return e;
    }
};

TEST_F(PaletteScreenTest, DeviceCapsTellTheTruthAtEachDepth) {
    struct Case {
        int bits;
        int bitsPixel, planes, numColors, sizePalette, numReserved, colorRes;
        bool rcPalette;
        UINT systemEntries;  // what GetSystemPaletteEntries gives
    } cases[] = {
        {24, 24, 1, -1, 0, 0, 0, false, 0},
        {8, 8, 1, 20, 256, 20, 18, true, 256},
        {4, 4, 1, 16, 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Start(c.bits);
        EXPECT_EQ(GetDeviceCaps(sdc, BITSPIXEL), c.bitsPixel);
        EXPECT_EQ(GetDeviceCaps(sdc, PLANES), c.planes);
        EXPECT_EQ(GetDeviceCaps(sdc, NUMCOLORS), c.numColors);
        EXPECT_EQ(GetDeviceCaps(sdc, SIZEPALETTE), c.sizePalette);
        EXPECT_EQ(GetDeviceCaps(sdc, NUMRESERVED), c.numReserved);
        EXPECT_EQ(GetDeviceCaps(sdc, COLORRES), c.colorRes);
        EXPECT_EQ((GetDeviceCaps(sdc, RASTERCAPS) & RC_PALETTE) != 0, c.rcPalette);
        EXPECT_EQ(GetSystemPaletteEntries(sdc, 0, 0, nullptr), c.systemEntries);
        win16::gdi::DestroyScreenDC(sdc);
        sdc = nullptr;
    }
}

TEST_F(PaletteScreenTest, TheSystemPaletteStartsWithTheStaticColoursAtBothEnds) {
    Start(8);
    std::vector<PALETTEENTRY> e = SystemEntries();
    for (int k = 0; k < 20; ++k) {
        const PALETTEENTRY& p = e[k < 10 ? k : 236 + k];
        EXPECT_EQ(Px(p.peRed, p.peGreen, p.peBlue), kStatic[k]) << "static colour " << k;
    }
    // The default palette maps to them: realising it changes nothing.
    EXPECT_EQ(RealizePalette(sdc), 0u);
}

// A picture's palette realised in the foreground, then the picture drawn through its indices:
// the colours the realisation took land exactly, the rest on the nearest colour in the system
// palette, and RealizePalette counts the entries that changed.
TEST_F(PaletteScreenTest, ForegroundRealisationTakesFreeEntriesThenFallsBackToTheNearest) {
    struct Case {
        const char* what;
        std::vector<uint32_t> first;   // realised before, when not empty
        std::vector<uint32_t> colours;
        int exact;                     // how many of the picture's colours land exactly
    };
    std::vector<uint32_t> withStatics = Distinct(236, 5);
    withStatics.insert(withStatics.begin() + 3, 0xFF0000);
    withStatics.push_back(0xFFFFFF);
    std::vector<uint32_t> twice = Distinct(10, 9);
    twice.insert(twice.end(), twice.begin(), twice.end());
    const Case cases[] = {
        {"236 colours, every one exact", {}, Distinct(236, 1), 236},
        {"256 colours: 236 exact, 20 nearest", {}, Distinct(256, 2), 236},
        {"two static colours among 238: all exact", {}, withStatics, 238},
        {"each colour twice: ten entries", {}, twice, 20},
        {"the same palette again changes nothing", Distinct(236, 4), Distinct(236, 4), 236},
        {"a smaller palette after a larger one", Distinct(236, 6), Distinct(30, 7), 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(8);
        SystemPaletteModel model;
        std::vector<int> mapping;
        if (!c.first.empty()) {
            HPALETTE first = Make(c.first);
            HPALETTE old = SelectPalette(sdc, first, FALSE);
            EXPECT_EQ(RealizePalette(sdc), static_cast<UINT>(model.Foreground(c.first, mapping)));
            SelectPalette(sdc, old, FALSE);
            EXPECT_TRUE(DeleteObject(Obj(first)));
        }
        HPALETTE pal = Make(c.colours);
        HPALETTE old = SelectPalette(sdc, pal, FALSE);
        const int expectedChanged = model.Foreground(c.colours, mapping);
        EXPECT_EQ(RealizePalette(sdc), static_cast<UINT>(expectedChanged));
        DrawThroughIndices(static_cast<int>(c.colours.size()));
        const int n = static_cast<int>(c.colours.size());
        int exact = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int i = (y * kW + x) % n;
                ASSERT_EQ(Shown(x, y), model.colour[mapping[i]]) << "colour " << i << " at " << x << "," << y;
                if (y * kW + x < n) exact += Shown(x, y) == c.colours[i];
            }
        EXPECT_EQ(exact, c.exact);
        std::vector<PALETTEENTRY> e = SystemEntries();
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(Px(e[i].peRed, e[i].peGreen, e[i].peBlue), model.colour[i]) << "system entry " << i;
        SelectPalette(sdc, old, FALSE);
        EXPECT_TRUE(DeleteObject(Obj(pal)));
        win16::gdi::DestroyScreenDC(sdc);
        sdc = nullptr;
    }
}

// The monitor shows indices through the hardware palette as it is now: the first picture's
// pixels left on the screen show the second palette's colours once it is realised, and the
// display is told that the whole screen changed.
TEST_F(PaletteScreenTest, PixelsLeftOnTheScreenTakeTheNextPalettesColours) {
    Start(8);
    std::vector<RECT> changes;
    win16::test::ScreenChangeWatch watch([&](const RECT& r, win16::gdi::ScreenWrite) { changes.push_back(r); });
    SystemPaletteModel model;
    std::vector<int> firstMapping, secondMapping;
    const std::vector<uint32_t> first = Distinct(236, 1), second = Distinct(236, 50);
    HPALETTE a = Make(first);
    HPALETTE old = SelectPalette(sdc, a, FALSE);
    EXPECT_EQ(RealizePalette(sdc), static_cast<UINT>(model.Foreground(first, firstMapping)));
    DrawThroughIndices(236);
    std::vector<uint32_t> firstIndices(screen.pixels.begin(), screen.pixels.end());
    SelectPalette(sdc, old, FALSE);
    EXPECT_TRUE(DeleteObject(Obj(a)));

    // The second picture covers only the left half; the right half is never drawn again.
    HPALETTE b = Make(second);
    SelectPalette(sdc, b, FALSE);
    changes.clear();
    EXPECT_EQ(RealizePalette(sdc), static_cast<UINT>(model.Foreground(second, secondMapping)));
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front().left, 0);
    EXPECT_EQ(changes.front().top, 0);
    EXPECT_EQ(changes.front().right, kW);
    EXPECT_EQ(changes.front().bottom, kH);
    DrawThroughIndices(236, kW / 2);
    for (int y = 0; y < kH; ++y)
        for (int x = kW / 2; x < kW; ++x) {
            const uint32_t index = firstIndices[static_cast<size_t>(y) * kW + x];
            ASSERT_EQ(Raw(x, y), index) << "the pixel itself is untouched";
            ASSERT_EQ(Shown(x, y), model.colour[index]) << x << "," << y;
            ASSERT_NE(Shown(x, y), first[(y * kW + x) % 236]) << "still the first picture's colour";
        }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW / 2; ++x) ASSERT_EQ(Shown(x, y), second[(y * kW + x) % 236]) << x << "," << y;
    SelectPalette(sdc, old, FALSE);
    EXPECT_TRUE(DeleteObject(Obj(b)));
}

// A palette realised in the background takes no entry: it maps to the nearest colours in use and
// RealizePalette returns 0. A foreground palette's entries outlive its selection and deletion
// until another foreground realisation takes them; the default palette takes nothing.
TEST_F(PaletteScreenTest, BackgroundRealisationAndEntriesOutlivingTheirPalette) {
    Start(8);
    SystemPaletteModel model;
    std::vector<int> mapping;
    const std::vector<uint32_t> fore = Distinct(100, 3);
    HPALETTE a = Make(fore);
    HPALETTE old = SelectPalette(sdc, a, FALSE);
    EXPECT_EQ(RealizePalette(sdc), static_cast<UINT>(model.Foreground(fore, mapping)));
    EXPECT_FALSE(DeleteObject(Obj(a))) << "a selected palette is not deleted";
    EXPECT_EQ(SelectPalette(sdc, old, FALSE), a);
    EXPECT_TRUE(DeleteObject(Obj(a)));
    EXPECT_EQ(RealizePalette(sdc), 0u) << "the default palette";

    const std::vector<uint32_t> back = {0x010203, fore[40], 0xFE0101, 0x7F7F7F};
    HPALETTE b = Make(back);
    SelectPalette(sdc, b, TRUE);
    EXPECT_EQ(RealizePalette(sdc), 0u);
    std::vector<PALETTEENTRY> e = SystemEntries();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(Px(e[i].peRed, e[i].peGreen, e[i].peBlue), model.colour[i]) << i;
    for (size_t k = 0; k < back.size(); ++k) {
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(k));
        RECT r{static_cast<int16_t>(k), 0, static_cast<int16_t>(k + 1), 1};
        FillRect(sdc, &r, brush);
        DeleteObject(Obj(brush));
        EXPECT_EQ(Shown(static_cast<int>(k), 0), model.colour[model.NearestUsed(back[k])]) << k;
    }
    EXPECT_EQ(Shown(1, 0), fore[40]) << "an exact match among the foreground palette's entries";
    SelectPalette(sdc, old, FALSE);
    EXPECT_TRUE(DeleteObject(Obj(b)));
}

// Every colour that is not a palette index goes to the nearest colour the DC's palette was
// realised to: the 20 static colours with the default palette, the picture's own with its
// palette, the 16 VGA colours at 4 bits. Pictures are not dithered, and neither are solid brushes.
TEST_F(PaletteScreenTest, ColoursGoToTheNearestTheDeviceShows) {
    struct Case {
        const char* what;
        int bits;
        bool ownPalette;  // a 236-colour palette realised in the screen DC
    } cases[] = {
        {"8 bits, the default palette: the static colours", 8, false},
        {"8 bits, a picture's palette of 236", 8, true},
        {"4 bits: the 16 VGA colours", 4, false},
        {"4 bits with a palette: still the 16", 4, true},
    };
    const std::vector<uint32_t> own = Distinct(236, 77);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.bits);
        HPALETTE pal = nullptr, old = nullptr;
        if (c.ownPalette) {
            pal = Make(own);
            old = SelectPalette(sdc, pal, FALSE);
            RealizePalette(sdc);
        }
        const std::vector<uint32_t>& offered = c.bits == 4 ? kVgaList : (c.ownPalette ? own : kStaticList);
        // A 24-bit picture without colour table, converted with DIB_RGB_COLORS.
        std::vector<std::vector<uint32_t>> grid(kH, std::vector<uint32_t>(kW));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) grid[y][x] = Px(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 16 + x), static_cast<uint8_t>(255 - x * 5 - y * 3));
        Dib dib = MakeHeader(kW, kH, 24, 0);
        dib.bits = PackRows(grid, 24, false);
        {
            MemoryBitmap picture(sdc, kW, kH);
            ASSERT_EQ(SetDIBits(sdc, picture.bitmap, 0, kH, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS), kH);
            BitBlt(sdc, 0, 0, kW, kH, picture.dc, 0, 0, SRCCOPY);
        }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) ASSERT_EQ(Shown(x, y), NearestOf(offered, grid[y][x])) << x << "," << y;
        // The same straight to the screen, and an 8-bit picture's RGB colour table.
        SetDIBitsToDevice(sdc, 0, 0, kW, kH, 0, 0, 0, kH, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) ASSERT_EQ(Shown(x, y), NearestOf(offered, grid[y][x])) << x << "," << y;
        Dib table = MakeHeader(4, 1, 8, 4);
        AddColors(table, {{0x40, 0x40, 0x40}, {250, 10, 10}, {0xA6, 0xCA, 0xF1}, {1, 2, 200}});
        table.bits = {0, 1, 2, 3};
        SetDIBitsToDevice(sdc, 0, 0, 4, 1, 0, 0, 0, 1, table.bits.data(), table.bmi(), DIB_RGB_COLORS);
        const uint32_t tableColours[4] = {0x404040, 0xFA0A0A, 0xA6CAF1, 0x0102C8};
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Shown(x, 0), NearestOf(offered, tableColours[x])) << x;
        // Solid brushes, pens and text of colours the device lacks.
        const COLORREF solid[] = {RGB(0x40, 0x40, 0x40), RGB(200, 30, 30), RGB(0xC0, 0xDC, 0xC1), RGB(10, 250, 240)};
        for (int k = 0; k < 4; ++k) {
            HBRUSH brush = CreateSolidBrush(solid[k]);
            RECT r{static_cast<int16_t>(4 * k), 2, static_cast<int16_t>(4 * k + 4), 6};
            FillRect(sdc, &r, brush);
            DeleteObject(Obj(brush));
            const uint32_t want = NearestOf(offered, Px(GetRValue(solid[k]), GetGValue(solid[k]), GetBValue(solid[k])));
            for (int y = 2; y < 6; ++y)
                for (int x = 4 * k; x < 4 * k + 4; ++x) ASSERT_EQ(Shown(x, y), want) << "brush " << k << " at " << x;
            HPEN pen = CreatePen(PS_SOLID, 1, solid[k]);
            HGDIOBJ keptPen = SelectObject(sdc, Obj(pen));
            MoveTo(sdc, 0, 8 + k);
            LineTo(sdc, kW, 8 + k);
            SelectObject(sdc, keptPen);
            DeleteObject(Obj(pen));
            for (int x = 0; x < kW; ++x) ASSERT_EQ(Shown(x, 8 + k), want) << "pen " << k << " at " << x;
            EXPECT_EQ(GetPixel(sdc, 0, 8 + k), RGB(want >> 16, want >> 8 & 255, want & 255));
        }
        if (pal) {
            SelectPalette(sdc, old, FALSE);
            EXPECT_TRUE(DeleteObject(Obj(pal)));
        }
        win16::gdi::DestroyScreenDC(sdc);
        sdc = nullptr;
    }
}

// At 4 bits there is nothing to realise; palette indices go through the logical palette's
// colours to the nearest of the 16.
TEST_F(PaletteScreenTest, TheVgaScreenRealisesNothing) {
    Start(4);
    const std::vector<uint32_t> colours = {0x7F0000, 0xF0F0F0, 0x101010, 0x00C000};
    HPALETTE pal = Make(colours);
    HPALETTE old = SelectPalette(sdc, pal, FALSE);
    EXPECT_EQ(RealizePalette(sdc), 0u);
    DrawThroughIndices(4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(Shown(x, y), NearestOf(kVgaList, colours[(y * kW + x) % 4]));
    SelectPalette(sdc, old, FALSE);
    EXPECT_TRUE(DeleteObject(Obj(pal)));
}

// Bitmaps compatible with a palette screen hold the same indices as the screen: copies in both
// directions move them unchanged, and inversions flip them to the inverse colour.
TEST_F(PaletteScreenTest, CopiesMoveIndicesAndInversionsFlipThem) {
    struct Case {
        int bits;
        int bmBitsPixel;
    } cases[] = {{8, 8}, {4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Start(c.bits);
        HPALETTE pal = Make(Distinct(50, 2));
        HPALETTE old = SelectPalette(sdc, pal, FALSE);
        RealizePalette(sdc);
        DrawThroughIndices(50);
        std::vector<uint32_t> before(screen.pixels.begin(), screen.pixels.end());
        MemoryBitmap copy(sdc, kW, kH);
        BITMAP bm{};
        GetObject(Obj(copy.bitmap), sizeof bm, &bm);
        EXPECT_EQ(bm.bmBitsPixel, c.bmBitsPixel);
        BitBlt(copy.dc, 0, 0, kW, kH, sdc, 0, 0, SRCCOPY);
        PatBlt(sdc, 0, 0, kW, kH, BLACKNESS);
        BitBlt(sdc, 0, 0, kW, kH, copy.dc, 0, 0, SRCCOPY);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), screen.pixels.begin()));
        SelectPalette(sdc, old, FALSE);
        EXPECT_TRUE(DeleteObject(Obj(pal)));
        // White and black, light and dark grey are each other's inverse.
        const std::pair<uint32_t, uint32_t> inverse[] = {{0xFFFFFF, 0x000000}, {0xC0C0C0, 0x808080}, {0x000000, 0xFFFFFF}};
        for (const auto& [colour, inverted] : inverse) {
            HBRUSH brush = CreateSolidBrush(RGB(colour >> 16, colour >> 8 & 255, colour & 255));
            RECT r{0, 0, kW, kH};
            FillRect(sdc, &r, brush);
            DeleteObject(Obj(brush));
            PatBlt(sdc, 0, 0, kW, kH, DSTINVERT);
            EXPECT_EQ(Shown(3, 3), inverted) << std::hex << colour;
            BitBlt(copy.dc, 0, 0, kW, kH, sdc, 0, 0, NOTSRCCOPY);
            BitBlt(sdc, 0, 0, kW, kH, copy.dc, 0, 0, SRCCOPY);
            EXPECT_EQ(Shown(5, 5), colour) << std::hex << colour;
        }
        PatBlt(sdc, 0, 0, kW, kH, WHITENESS);
        EXPECT_EQ(Shown(0, 0), 0xFFFFFFu);
        win16::gdi::DestroyScreenDC(sdc);
        sdc = nullptr;
    }
}

}  // namespace
