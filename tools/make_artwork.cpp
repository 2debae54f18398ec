// make_artwork: draws the title banner ("CANDLE", 288 x 74, 8 bits per pixel) and the program's
// icon (32 x 32, 16 colours) and writes them as candle.bmp and orvanel.ico into a directory.
//
//     make_artwork <outdir>
//
// The pictures are drawn here, pixel by pixel, so that they can be made again from the source.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"

namespace {

// ---- A small canvas of palette indices -----------------------------------------------------------
struct Canvas {
    int width;
    int height;
    std::vector<uint8_t> pixels;  // top row first

    Canvas(int w, int h, uint8_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}

    void Set(int x, int y, uint8_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = colour;
    }
    uint8_t Get(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[size_t(y) * width + x];
    }
    void Fill(int x0, int y0, int x1, int y1, uint8_t colour) {  // inclusive corners
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, colour);
    }
};

// ---- Glyphs: rows of '#' and '.', all of one glyph the same width --------------------------------
struct Glyph {
    char ch;
    std::vector<const char*> rows;
};

// The title face: 8 rows, the x-height from row 2.
const Glyph kTitleFace[] = {
    {'O', {".#####.", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", ".#####."}},
    {'r', {".....", ".....", "##.##", "####.", "##...", "##...", "##...", "##..."}},
    {'v', {"......", "......", "##..##", "##..##", "##..##", ".####.", ".####.", "..##.."}},
    {'a', {"......", "......", ".####.", "....##", ".#####", "##..##", "##..##", ".#####"}},
    {'n', {"......", "......", "#####.", "##..##", "##..##", "##..##", "##..##", "##..##"}},
    {'e', {"......", "......", ".####.", "##..##", "######", "##....", "##..##", ".####."}},
    {'l', {"##", "##", "##", "##", "##", "##", "##", "##"}},
};

// The small face: 7 rows, the x-height from row 2.
const Glyph kSmallFace[] = {
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'i', {".#.", "...", "##.", ".#.", ".#.", ".#.", "###"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'.', {"..", "..", "..", "..", "..", "##", "##"}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {' ', {"...", "...", "...", "...", "...", "...", "..."}},
};

template <size_t N>
const Glyph* FindGlyph(const Glyph (&face)[N], char ch) {
    for (const Glyph& g : face)
        if (g.ch == ch) return &g;
    return nullptr;
}

int GlyphWidth(const Glyph& g) { return int(std::string(g.rows[0]).size()); }

bool GlyphBit(const Glyph& g, int col, int row) {
    if (row < 0 || row >= int(g.rows.size()) || col < 0 || col >= GlyphWidth(g)) return false;
    return g.rows[row][col] == '#';
}

// Draws one glyph, each of its dots a scale x scale block; with `round`, a block's outer corner
// pixel is left out where the glyph has no neighbour on either side, which softens the outline.
void DrawGlyph(Canvas& c, const Glyph& g, int x, int y, int scale, uint8_t colour, bool round) {
    for (int row = 0; row < int(g.rows.size()); ++row) {
        for (int col = 0; col < GlyphWidth(g); ++col) {
            if (!GlyphBit(g, col, row)) continue;
            int bx = x + col * scale, by = y + row * scale;
            c.Fill(bx, by, bx + scale - 1, by + scale - 1, colour);
            if (!round) continue;
            for (int dy = -1; dy <= 1; dy += 2) {
                for (int dx = -1; dx <= 1; dx += 2) {
                    if (GlyphBit(g, col + dx, row) || GlyphBit(g, col, row + dy)) continue;
                    int px = dx < 0 ? bx : bx + scale - 1;
                    int py = dy < 0 ? by : by + scale - 1;
                    c.Set(px, py, 0);
                }
            }
        }
    }
}

template <size_t N>
int TextWidth(const Glyph (&face)[N], const char* text, int scale, int gap) {
    int w = 0;
    for (const char* p = text; *p; ++p) {
        const Glyph* g = FindGlyph(face, *p);
        if (g) w += (GlyphWidth(*g) + gap) * scale;
    }
    return w - gap * scale;
}

template <size_t N>
void DrawText(Canvas& c, const Glyph (&face)[N], const char* text, int x, int y, int scale, int gap,
              uint8_t colour, bool round) {
    for (const char* p = text; *p; ++p) {
        const Glyph* g = FindGlyph(face, *p);
        if (!g) continue;
        DrawGlyph(c, *g, x, y, scale, colour, round);
        x += (GlyphWidth(*g) + gap) * scale;
    }
}

// Half the width of a flame at height fraction s (0 at the tip, 1 at the bottom): a concave point
// that swells into a round base.
double FlameHalfWidth(double s, double radius) {
    if (s < 0.0 || s > 1.0) return -1.0;
    if (s <= 0.68) return radius * std::pow(s / 0.68, 1.35);
    double t = (s - 0.68) / 0.32;
    return radius * std::sqrt(std::max(0.0, 1.0 - t * t));
}

void DrawFlame(Canvas& c, double cx, double tip, double bottom, double radius, uint8_t colour) {
    for (int y = int(std::floor(tip)); y <= int(std::ceil(bottom)); ++y) {
        double s = (y + 0.5 - tip) / (bottom - tip);
        double w = FlameHalfWidth(s, radius);
        if (w < 0.0) continue;
        for (int x = int(std::floor(cx - w - 1)); x <= int(std::ceil(cx + w + 1)); ++x)
            if (std::fabs(x + 0.5 - cx) <= w) c.Set(x, y, colour);
    }
}

// ---- File writing ----------------------------------------------------------------------------------
struct Colour {
    uint8_t r, g, b;
};

// A colour table of `entries` 0x00RRGGBB values, the colours missing at its end black.
std::vector<uint32_t> ColourTable(const std::vector<Colour>& colours, size_t entries) {
    std::vector<uint32_t> table(entries, 0);
    for (size_t i = 0; i < entries && i < colours.size(); ++i)
        table[i] = uint32_t{colours[i].r} << 16 | uint32_t{colours[i].g} << 8 | colours[i].b;
    return table;
}

// ---- The banner ----------------------------------------------------------------------------------
enum BannerColour : uint8_t { kBlack = 0, kWhite = 1, kLightGrey = 2, kDarkRed = 3 };

Canvas DrawBanner() {
    Canvas c(288, 74, kBlack);

    // The candle on the left: a red candle on a light dish, its flame with a red glow, a pale body
    // and a white core.
    const double cx = 40.0;
    DrawFlame(c, cx, 3.0, 31.0, 8.0, kDarkRed);
    DrawFlame(c, cx, 10.0, 30.0, 5.0, kLightGrey);
    DrawFlame(c, cx, 17.0, 29.0, 2.6, kWhite);
    c.Fill(39, 29, 40, 34, kDarkRed);                 // wick
    c.Fill(33, 34, 46, 63, kDarkRed);                 // body
    c.Fill(33, 34, 46, 35, kLightGrey);               // the rim of the melted top
    c.Fill(35, 36, 36, 60, kLightGrey);               // highlight down the body
    c.Fill(44, 36, 44, 41, kLightGrey);               // a drop of wax running down
    c.Set(44, 42, kLightGrey);
    c.Fill(26, 64, 53, 65, kWhite);                   // dish
    c.Fill(28, 66, 51, 67, kLightGrey);
    c.Fill(31, 68, 48, 68, kLightGrey);

    // The name, white with a dark red shadow, and a rule and the version under it.
    const int titleScale = 4, titleX = 76, titleY = 8;
    int titleWidth = TextWidth(kTitleFace, "Orvanel", titleScale, 1);
    DrawText(c, kTitleFace, "Orvanel", titleX + 2, titleY + 2, titleScale, 1, kDarkRed, true);
    DrawText(c, kTitleFace, "Orvanel", titleX, titleY, titleScale, 1, kWhite, true);
    int right = titleX + titleWidth - 1;
    c.Fill(titleX, 46, right, 47, kDarkRed);
    const int smallScale = 2;
    int versionWidth = TextWidth(kSmallFace, "Version 1.2", smallScale, 1);
    DrawText(c, kSmallFace, "Version 1.2", right + 1 - versionWidth, 53, smallScale, 1, kLightGrey, false);
    return c;
}

std::vector<uint8_t> EncodeBanner(const Canvas& c) {
    // Static colours only (the 16 of VGA among them), so that the banner looks the same at every depth.
    const std::vector<Colour> colours = {{0, 0, 0}, {255, 255, 255}, {192, 192, 192}, {128, 0, 0}};
    bmp::BmpFile file;
    file.width = c.width;
    file.height = c.height;
    file.bitCount = 8;
    file.palette = ColourTable(colours, 256);
    file.bits = bmp::PackRows(c.width, c.height, 8, [&](int x, int y) { return uint32_t{c.Get(x, y)}; });
    return bmp::EncodeBmp(file);
}

// ---- The icon: 32 x 32, the 16 standard colours ----------------------------------------------------
enum IconColour : uint8_t {
    kIBlack = 0, kIDarkRed = 1, kIDarkYellow = 3, kINavy = 4, kILightGrey = 7, kIDarkGrey = 8,
    kIRed = 9, kIYellow = 11, kIWhite = 15
};

Canvas DrawIcon() {
    Canvas c(32, 32, kINavy);
    // A soft darker frame keeps the square from looking flat.
    for (int i = 0; i < 32; ++i) {
        c.Set(i, 0, kIBlack);
        c.Set(i, 31, kIBlack);
        c.Set(0, i, kIBlack);
        c.Set(31, i, kIBlack);
    }
    DrawFlame(c, 16.0, 2.0, 14.0, 4.2, kIRed);
    DrawFlame(c, 16.0, 5.0, 13.5, 2.8, kIYellow);
    DrawFlame(c, 16.0, 8.5, 13.0, 1.2, kIWhite);
    c.Fill(16, 12, 16, 15, kIBlack);       // wick
    c.Fill(11, 15, 20, 26, kIWhite);       // body
    c.Fill(19, 16, 20, 26, kILightGrey);   // shaded side
    c.Fill(11, 15, 20, 15, kILightGrey);   // melted top
    c.Fill(13, 16, 13, 18, kILightGrey);   // a drip
    c.Fill(6, 27, 25, 27, kIDarkYellow);   // brass holder
    c.Fill(8, 28, 23, 28, kIDarkYellow);
    c.Fill(7, 27, 24, 27, kIYellow);
    c.Set(26, 27, kIDarkGrey);
    c.Set(5, 27, kIDarkGrey);
    c.Set(25, 27, kIDarkYellow);
    c.Set(6, 27, kIDarkYellow);
    c.Set(12, 14, kIDarkRed);              // glow reflected on the rim
    c.Set(19, 14, kIDarkRed);
    return c;
}

std::vector<uint8_t> EncodeIcon(const Canvas& c) {
    const std::vector<Colour> colours = {
        {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
        {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    const uint32_t xorSize = 32 * 16;  // 4 bits a pixel, rows of 16 bytes
    const uint32_t andSize = 32 * 4;   // 1 bit a pixel, rows of 4 bytes
    const uint32_t imageSize = 40 + 16 * 4 + xorSize + andSize;
    std::vector<uint8_t> out;
    // ICONDIR and its one entry
    bmp::Put16(out, 0);
    bmp::Put16(out, 1);
    bmp::Put16(out, 1);
    out.push_back(32);
    out.push_back(32);
    out.push_back(16);
    out.push_back(0);
    bmp::Put16(out, 1);
    bmp::Put16(out, 4);
    bmp::Put32(out, imageSize);
    bmp::Put32(out, 6 + 16);
    // The image: its header gives twice the height, for the XOR and the AND masks.
    bmp::BmpFile image;
    image.width = 32;
    image.height = 64;
    image.bitCount = 4;
    image.sizeImage = xorSize + andSize;
    image.palette = ColourTable(colours, 16);
    bmp::PutInfo(out, image);
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 2) out.push_back(uint8_t((c.Get(x, y) << 4) | c.Get(x + 1, y)));
    for (uint32_t i = 0; i < andSize; ++i) out.push_back(0);  // opaque everywhere
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_artwork <outdir>\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = bmp::WriteFile(dir + "/candle.bmp", EncodeBanner(DrawBanner()));
    ok = bmp::WriteFile(dir + "/orvanel.ico", EncodeIcon(DrawIcon())) && ok;
    return ok ? 0 : 1;
}
