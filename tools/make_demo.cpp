// Draws the demo Windows directory: five pictures in the Windows 3.0 bitmap format at 1, 4, 8
// (plain and RLE8) and 24 bits per pixel, one narrower and one wider than common screens, and a
// control.ini that lists them with a delay of 10 seconds.
//
//   make_demo <outdir>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "saver_settings/saver_settings.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// A bitmap file with a 40-byte information header and the colour table it uses.
std::vector<uint8_t> BitmapFile(int width, int height, int bits, uint32_t compression,
                                const std::vector<Rgb>& palette, const std::vector<uint8_t>& data) {
    bmp::BmpFile file;
    file.width = width;
    file.height = height;
    file.bitCount = static_cast<uint16_t>(bits);
    file.compression = compression;
    for (const Rgb& c : palette) file.palette.push_back(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
    file.bits = data;
    file.xPelsPerMeter = file.yPelsPerMeter = 3780;
    file.clrUsed = static_cast<uint32_t>(palette.size());
    return bmp::EncodeBmp(file);
}

uint32_t Pack(double r, double g, double b) {
    auto c = [](double v) { return static_cast<uint32_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// 24 bits, wider than common screens: a sunset over the sea.
std::vector<uint8_t> Sunset() {
    const int w = 2560, h = 1440;
    const double sunX = w * 0.62, sunY = h * 0.52, horizon = h * 0.6;
    auto pixel = [&](int x, int y) -> uint32_t {
        double t = y / horizon;
        if (y < horizon) {
            double d = std::hypot(x - sunX, y - sunY);
            double glow = std::exp(-d / 420.0);
            if (d < 110) return Pack(255, 236, 170);
            return Pack(40 + 200 * t + 120 * glow, 30 + 90 * t + 90 * glow, 90 - 40 * t + 40 * glow);
        }
        double s = (y - horizon) / (h - horizon);
        double ripple = 0.5 + 0.5 * std::sin(x * 0.02 + s * 60.0) * std::sin(y * 0.3);
        double lane = std::exp(-std::fabs(x - sunX) / (90.0 + 300.0 * s)) * ripple;
        return Pack(20 + 60 * (1 - s) + 220 * lane, 30 + 40 * (1 - s) + 160 * lane, 70 + 50 * (1 - s) + 80 * lane);
    };
    return BitmapFile(w, h, 24, 0, {}, bmp::PackRows(w, h, 24, pixel));
}

// 8 bits, narrower than any screen: a plasma through a palette of 256 hues.
std::vector<uint8_t> Tiles() {
    const int w = 320, h = 240;
    std::vector<Rgb> palette(256);
    for (int i = 0; i < 256; ++i) {
        double a = i * 6.2831853 / 256.0;
        palette[i] = {static_cast<uint8_t>(128 + 127 * std::sin(a)), static_cast<uint8_t>(128 + 127 * std::sin(a + 2.1)),
                      static_cast<uint8_t>(128 + 127 * std::sin(a + 4.2))};
    }
    auto pixel = [&](int x, int y) -> uint32_t {
        double v = std::sin(x / 16.0) + std::sin(y / 11.0) + std::sin((x + y) / 23.0) + std::sin(std::hypot(x - 160, y - 120) / 9.0);
        return static_cast<uint32_t>((v + 4.0) * 32.0) & 0xFF;
    };
    return BitmapFile(w, h, 8, 0, palette, bmp::PackRows(w, h, 8, pixel));
}

// 4 bits: stained glass in the sixteen colours of the VGA palette.
std::vector<uint8_t> Stained() {
    const int w = 640, h = 480;
    std::vector<Rgb> vga = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
                            {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0},  {0, 255, 0},   {255, 255, 0},
                            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    struct Seed {
        double x, y;
        int colour;
    };
    std::vector<Seed> seeds;
    uint32_t state = 12345;
    auto next = [&]() { state = state * 1103515245u + 12345u; return (state >> 8) & 0xFFFF; };
    for (int i = 0; i < 60; ++i) seeds.push_back({next() % w * 1.0, next() % h * 1.0, static_cast<int>(1 + next() % 15)});
    auto pixel = [&](int x, int y) -> uint32_t {
        double best = 1e9, second = 1e9;
        int colour = 0;
        for (const Seed& s : seeds) {
            double d = std::hypot(x - s.x, y - s.y);
            if (d < best) {
                second = best;
                best = d;
                colour = s.colour;
            } else if (d < second) {
                second = d;
            }
        }
        return second - best < 3.0 ? 0 : static_cast<uint32_t>(colour);  // lead between the panes
    };
    return BitmapFile(w, h, 4, 0, vga, bmp::PackRows(w, h, 4, pixel));
}

// 1 bit: a moire of rings.
std::vector<uint8_t> Lines() {
    const int w = 800, h = 600;
    auto pixel = [&](int x, int y) -> uint32_t {
        double a = std::hypot(x - 300, y - 280), b = std::hypot(x - 500, y - 320);
        return (static_cast<int>(a / 7) + static_cast<int>(b / 7)) % 2;
    };
    return BitmapFile(w, h, 1, 0, {{16, 24, 64}, {240, 232, 200}}, bmp::PackRows(w, h, 1, pixel));
}

// 8 bits, RLE8-compressed: a poster of flat bands and discs.
std::vector<uint8_t> Poster() {
    const int w = 640, h = 400;
    std::vector<Rgb> palette(256, {0, 0, 0});
    for (int i = 0; i < 16; ++i) palette[i] = {static_cast<uint8_t>(255 - i * 12), static_cast<uint8_t>(120 + i * 8), static_cast<uint8_t>(40 + i * 13)};
    palette[16] = {250, 250, 240};
    palette[17] = {30, 30, 40};
    std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t v = static_cast<uint8_t>(y * 16 / h);
            if (std::hypot(x - 200, y - 200) < 90) v = 16;
            if (std::hypot(x - 460, y - 150) < 60) v = 17;
            if (x > 80 && x < 560 && y > 330 && y < 350) v = 17;
            indices[static_cast<size_t>(y) * w + x] = v;
        }
    }
    std::vector<uint8_t> rle = bmp::EncodeRle(w, h, 8, indices);
    return BitmapFile(w, h, 8, 1, palette, rle);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo <outdir>\n");
        return 2;
    }
    std::string dir = argv[1];
    struct Picture {
        const char* name;
        std::vector<uint8_t> (*draw)();
    } pictures[] = {{"sunset.bmp", Sunset}, {"tiles.bmp", Tiles}, {"stained.bmp", Stained}, {"lines.bmp", Lines}, {"poster.bmp", Poster}};
    saver_settings::Section settings;
    settings.delaySeconds = 10;
    settings.passwordProtected = 0;
    settings.wholeList = true;
    for (const Picture& p : pictures) {
        if (!bmp::WriteFile(dir + "/" + p.name, p.draw())) return 1;
        settings.pictures.push_back(p.name);
    }
    // Built without the saver's resources: CMake gives the names its resource script holds.
    const saver_settings::Names names{ORVANEL_SAVER_SECTION, ORVANEL_SETTINGS_FILE, ORVANEL_PROTECTED_KEY};
    std::string ini = saver_settings::SectionText(names, settings);
    return bmp::WriteFile(dir + "/" + names.file, std::vector<uint8_t>(ini.begin(), ini.end())) ? 0 : 1;
}
