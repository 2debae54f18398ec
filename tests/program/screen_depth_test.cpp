// The saver on the palette screens of its time, from the real executable run headless: pictures
// with their own palette land on their own colours, true-colour pictures on the nearest colours
// the screen has, and the dialogs, the banner and the password prompt look exactly as they do on
// a true-colour screen.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "program/saver_fixtures.h"
#include "support/run_orvanel.h"
#include "support/palette_model.h"

using namespace win16::test;

namespace {

std::string Screen(int bits) { return "640x480x" + std::to_string(bits); }

win16::gdi::Surface Shot(const std::string& path) {
    std::string error;
    std::optional<win16::gdi::Surface> s = ReadPng(path, &error);
    EXPECT_TRUE(s.has_value()) << path << ": " << error;
    return s.value_or(win16::gdi::Surface(640, 480, 0xDEAD));
}

// A 320 x 200 picture, centred at (160, 140) on the 640 x 480 screen: pixel (x, y) of the
// picture is colour(x, y).
struct Picture {
    BmpFile bmp;
    std::vector<uint32_t> expected;  // what each pixel shows, top row first
};

// An 8-bit picture using n distinct colours of its own.
Picture PaletteColours(unsigned n) {
    Picture p;
    p.bmp.width = 320;
    p.bmp.height = 200;
    p.bmp.bitCount = 8;
    p.bmp.palette = DistinctColours(n, 7);
    p.bmp.clrUsed = n;
    p.bmp.bits = PackRows(320, 200, 8, [&](int x, int y) { return static_cast<uint32_t>((x + 3 * y) % n); });
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) p.expected.push_back(p.bmp.palette[(x + 3 * y) % n]);
    return p;
}

// A 24-bit picture of many colours, with or without a colour table; `offered` the colours it
// must land on, or empty for its own.
Picture TrueColour(const std::vector<uint32_t>& table, const std::vector<uint32_t>& offered) {
    Picture p;
    p.bmp.width = 320;
    p.bmp.height = 200;
    p.bmp.bitCount = 24;
    p.bmp.palette = table;
    p.bmp.clrUsed = static_cast<uint32_t>(table.size());
    auto colour = [](int x, int y) {
        return static_cast<uint32_t>((x * 255 / 319) << 16 | (y * 255 / 199) << 8 | ((x * 7 + y * 3) & 255));
    };
    p.bmp.bits = PackRows(320, 200, 24, colour);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) p.expected.push_back(offered.empty() ? colour(x, y) : NearestOf(offered, colour(x, y)));
    return p;
}

TEST(ScreenDepth, PicturesLandOnTheColoursTheScreenCanShow) {
    const std::vector<uint32_t> statics(std::begin(kStatic), std::end(kStatic));
    const std::vector<uint32_t> vga(std::begin(kVga), std::end(kVga));
    const std::vector<uint32_t> table = DistinctColours(236, 3);
    struct Case {
        const char* what;
        int bits;
        Picture picture;
    } cases[] = {
        {"236 colours of its own at 8 bits: every pixel exact", 8, PaletteColours(236)},
        {"the same at 24 bits", 24, PaletteColours(236)},
        {"true colour at 8 bits: the nearest static colour", 8, TrueColour({}, statics)},
        {"true colour with a table of 236 at 8 bits: the nearest of those", 8, TrueColour(table, table)},
        {"true colour at 4 bits: the nearest VGA colour", 4, TrueColour({}, vga)},
        {"true colour at 24 bits: itself", 24, TrueColour(table, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir win;
        ASSERT_TRUE(WriteBmp(win / "p.bmp", c.picture.bmp));
        win.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=p.bmp\nBITMAP2=\n");
        RunResult r = RunOrvanel({"/s"}, win.Path(), {"wait 10000", "shot " + (win / "s.png"), "key SPACE"},
                                 {{"WIN16_SCREEN", Screen(c.bits)}});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        win16::gdi::Surface s = Shot(win / "s.png");
        long wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) wrong += s.Row(140 + y)[160 + x] != c.picture.expected[static_cast<size_t>(y) * 320 + x];
        EXPECT_EQ(wrong, 0);
    }
}

// 256 colours on a screen with 236 free entries: the 236 first colours land exactly, the other
// 20 on the nearest colour of the system palette the realisation left (the static colours and
// the 236 taken).
TEST(ScreenDepth, TwoHundredAndFiftySixColoursAt8Bits) {
    Picture p = PaletteColours(256);
    std::vector<uint32_t> system(std::begin(kStatic), std::begin(kStatic) + 10);
    system.insert(system.end(), p.bmp.palette.begin(), p.bmp.palette.begin() + 236);
    system.insert(system.end(), std::begin(kStatic) + 10, std::end(kStatic));
    TempDir win;
    ASSERT_TRUE(WriteBmp(win / "p.bmp", p.bmp));
    win.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=p.bmp\nBITMAP2=\n");
    RunResult r = RunOrvanel({"/s"}, win.Path(), {"wait 10000", "shot " + (win / "s.png"), "key SPACE"},
                             {{"WIN16_SCREEN", Screen(8)}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    win16::gdi::Surface s = Shot(win / "s.png");
    std::set<uint32_t> exact;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const unsigned i = (x + 3 * y) % 256;
            const uint32_t shown = s.Row(140 + y)[160 + x];
            const uint32_t want = i < 236 ? p.bmp.palette[i] : NearestOf(system, p.bmp.palette[i]);
            ASSERT_EQ(shown, want) << "colour " << i;
            if (shown == p.bmp.palette[i]) exact.insert(i);
        }
    EXPECT_EQ(exact.size(), 236u);
}

// An inversion (the dotted focus frame) flips a pixel's bits: at true colour its RGB, on a
// palette screen its index, which the static colours' order turns into the inverse static colour
// (light grey into dark grey where true colour gives 0x3F3F3F). True when `palette` is the
// palette screen's inversion of the static colour that `truecolour` is the inversion of.
bool InvertedAlike(uint32_t truecolour, uint32_t palette, int bits) {
    for (int k = 0; k < 20; ++k) {
        if ((kStatic[k] ^ 0xFFFFFF) != truecolour) continue;
        if (bits == 8) return palette == kStatic[19 - k];
        for (int i = 0; i < 16; ++i)
            if (kVga[i] == kStatic[k]) return palette == kVga[15 - i];
    }
    return false;
}

// What the user sees of the configuration dialog, the banner and the password prompt is the same
// at 8 and 4 bits as at 24: they draw only in static colours. Only inversions differ, as the
// hardware's did.
TEST(ScreenDepth, DialogsBannerAndPromptLookTheSameAtEveryDepth) {
    struct Scene {
        const char* what;
        const char* ini;
        std::vector<std::string> args;
        std::vector<std::string> before, after;  // steps around the shot
    } scenes[] = {
        {"the configuration dialog", "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=a.bmp\nBITMAP2=b.bmp\n", {"/c"},
         {"key TAB"}, {"key ESCAPE"}},
        {"the banner", "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=\n", {"/s"}, {"wait 100"}, {"key SPACE"}},
        {"the password prompt over the banner",
         "[ScreenSaver.ORVANEL]\nSpeed=10\nPWProtected=1\nBITMAP1=\n[ScreenSaver]\nPassword=kiC\n", {"/s"},
         {"wait 100", "key SPACE", "type ab"}, {"key ESCAPE"}},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        std::vector<win16::gdi::Surface> shots;
        for (int bits : {24, 8, 4}) {
            TempDir win;
            win.Write("control.ini", scene.ini);
            std::vector<std::string> steps = scene.before;
            steps.push_back("shot " + (win / "s.png"));
            steps.insert(steps.end(), scene.after.begin(), scene.after.end());
            RunOrvanel(scene.args, win.Path(), steps, {{"WIN16_SCREEN", Screen(bits)}});
            shots.push_back(Shot(win / "s.png"));
        }
        std::set<uint32_t> colours(shots[0].pixels.begin(), shots[0].pixels.end());
        EXPECT_GE(colours.size(), 3u) << "something is drawn";
        for (size_t k = 1; k < shots.size(); ++k) {
            SCOPED_TRACE(k == 1 ? "8 bits" : "4 bits");
            long differing = 0, inverted = 0;
            for (size_t i = 0; i < shots[0].pixels.size(); ++i) {
                const uint32_t want = shots[0].pixels[i], got = shots[k].pixels[i];
                if (got == want) continue;
                if (InvertedAlike(want, got, k == 1 ? 8 : 4)) {
                    ++inverted;
                    continue;
                }
                if (differing++ == 0)
                    ADD_FAILURE() << "first difference at " << i % 640 << "," << i / 640 << ": " << std::hex << want
                                  << " at 24 bits, " << got;
            }
            EXPECT_EQ(differing, 0);
            EXPECT_LE(inverted, 400) << "only a focus frame's dots";
        }
    }
}

}  // namespace
