// Fonts inside GDI: the built-in faces through FreeType, metrics and a glyph cache per font, and
// text drawn with them.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <memory>
#include <vector>

#include "device_rect.h"
#include "draw_target.h"
#include "objects.h"

namespace win16::gdi {

// A font's metrics and advances in pixels (font.cpp), and its glyphs drawn (text.cpp): what
// TextOut, DrawText and the icons' titles use.
struct TextMetricsPx {
    int height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0, weight = 400;
};
FontObj* SelectedFont(const DCObj& dc);
const TextMetricsPx& Metrics(FontObj& font);
int FontHeight(const FontObj& font);  // the cell's height, without measuring any glyph
int CharAdvance(FontObj& font, unsigned char c);
int TextWidth(FontObj& font, const char* s, int n);
// Draws the glyphs of s[0..n) with the cell's top-left at device (x, y); `underline` is the index
// of a character to underline or -1. Only glyph pixels are written, clipped to `clip`.
void DrawGlyphs(const Target& t, FontObj& font, int x, int y, const char* s, int n, uint32_t color,
                const IRect* clip, int underline, const int* dx, IRect* touched);

// lfHeight of the 8-point dialog font (8 x 96 / 72 rounded, as a character height) and the
// cell height of the system font.
constexpr int kDialogFontHeight = -11;
constexpr int kSystemFontHeight = 16;

struct Glyph {
    bool ready = false;
    int advance = 0;
    int left = 0, top = 0;  // bitmap origin relative to the pen position on the baseline
    int width = 0, rows = 0;
    std::vector<uint8_t> pixels;  // 1 where the glyph is inked, row after row
};

struct FontFace {
    ~FontFace();
    FT_Face face = nullptr;
    TextMetricsPx metrics;  // aveCharWidth and maxCharWidth only once widthsReady (Metrics)
    bool widthsReady = false;
    std::array<Glyph, 256> glyphs;
    const Glyph& GlyphFor(unsigned char c);
};

std::unique_ptr<FontObj> MakeFont(const LOGFONT& lf);
// Starts FreeType; GDI's state calls it first so that the library outlives every font.
void StartFontLibrary();
// Windows ANSI (code page 1252) to Unicode.
uint32_t AnsiToUnicode(unsigned char c);

}  // namespace win16::gdi
