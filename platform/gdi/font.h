// Fonts inside GDI: the built-in faces through FreeType, metrics and a glyph cache per font.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <memory>
#include <vector>

#include "gdi_state.h"

namespace win16::gdi {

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
    TextMetricsPx metrics;
    std::array<Glyph, 256> glyphs;
    const Glyph& GlyphFor(unsigned char c);
};

std::unique_ptr<FontObj> MakeFont(const LOGFONT& lf);
// Starts FreeType; GDI's state calls it first so that the library outlives every font.
void StartFontLibrary();
// Windows ANSI (code page 1252) to Unicode.
uint32_t AnsiToUnicode(unsigned char c);

}  // namespace win16::gdi
