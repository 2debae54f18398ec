// Fonts: every face name maps to the built-in Liberation Sans (bold from weight 700), rendered in
// one bit a pixel with hinting, so text has only the text colour and the background.
#include "font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include FT_OUTLINE_H

#include "kernel/kernel.h"
#include "objects.h"

extern "C" const unsigned char win16_font_sans[], win16_font_sans_end[];
extern "C" const unsigned char win16_font_bold[], win16_font_bold_end[];

namespace win16::gdi {

namespace {

// Liberation Sans runs a little wider than the Windows 3.1 sans serif at the same size; glyphs
// are drawn at this fraction of the nominal size so that text set in dialog units fits as it
// did there (an 8-point dialog font averages 6 pixels a character, the bold system font 8).
constexpr double kRegularGlyphScale = 0.91;
constexpr double kBoldGlyphScale = 0.8;

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() { FT_Init_FreeType(&library); }
    ~FreeTypeLibrary() {
        if (library) FT_Done_FreeType(library);
    }
};

FT_Library Library() {
    static FreeTypeLibrary lib;
    return lib.library;
}

int RoundDiv(long long num, long long den) { return static_cast<int>((num + den / 2) / den); }

void ComputeMetrics(FontFace& f, const LOGFONT& lf, bool bold) {
    FT_Face face = f.face;
    long long upem = face->units_per_EM, asc = face->ascender, desc = -face->descender;
    // Nominal em size: a negative height is the character height, a positive one the cell.
    int em;
    if (lf.lfHeight < 0)
        em = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        em = std::max(1, RoundDiv(lf.lfHeight * upem, asc + desc));
    else
        em = -kDialogFontHeight;
    TextMetricsPx& m = f.metrics;
    // The cell rounds up, as the Windows sans serif's does (8 points: 11-pixel characters in a
    // 13-pixel cell).
    m.height = std::max(1, static_cast<int>((static_cast<long>(em) * (asc + desc) + upem - 1) / upem));
    if (lf.lfHeight > 0) m.height = lf.lfHeight;
    m.ascent = std::min(m.height, RoundDiv(em * asc, upem));
    m.descent = m.height - m.ascent;
    m.internalLeading = std::max(0, m.height - em);
    m.externalLeading = 0;
    m.weight = bold ? FW_BOLD : FW_NORMAL;
    // A fractional size (26.6 fixed point at 72 dpi, so points are pixels): the hinter still snaps
    // every glyph to whole pixels, and the widths can be tuned finer than a whole pixel of size.
    double size = std::max(1.0, em * (bold ? kBoldGlyphScale : kRegularGlyphScale));
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
}

// The average and widest advances take every glyph through the hinter, several milliseconds for
// a font: worked out when first asked for, so that the stock fonts a run never measures cost
// nothing at start.
void ComputeWidths(FontFace& f) {
    if (f.widthsReady) return;
    f.widthsReady = true;
    TextMetricsPx& m = f.metrics;
    long sum = 0;
    for (char c = 'a'; c <= 'z'; ++c) sum += f.GlyphFor(static_cast<unsigned char>(c)).advance;
    for (char c = 'A'; c <= 'Z'; ++c) sum += f.GlyphFor(static_cast<unsigned char>(c)).advance;
    m.aveCharWidth = RoundDiv(sum, 52);
    m.maxCharWidth = 0;
    for (int c = 0x20; c <= 0xFF; ++c) m.maxCharWidth = std::max(m.maxCharWidth, f.GlyphFor(static_cast<unsigned char>(c)).advance);
}

}  // namespace

void StartFontLibrary() { Library(); }

uint32_t AnsiToUnicode(unsigned char c) { return kernel::UnicodeFromAnsi(c); }

FontFace::~FontFace() {
    if (face) FT_Done_Face(face);
}

const Glyph& FontFace::GlyphFor(unsigned char c) {
    Glyph& g = glyphs[c];
    if (g.ready || !face) return g;
    g.ready = true;
    FT_UInt index = FT_Get_Char_Index(face, AnsiToUnicode(c));
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.pixels.assign(static_cast<size_t>(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
            g.pixels[static_cast<size_t>(y) * g.width + x] = on ? 1 : 0;
        }
    }
    return g;
}

FontObj::FontObj() : GdiObject(kKind) {}
FontObj::~FontObj() = default;

std::unique_ptr<FontObj> MakeFont(const LOGFONT& lf) {
    auto f = std::make_unique<FontObj>();
    f->log = lf;
    f->face = std::make_unique<FontFace>();
    bool bold = lf.lfWeight >= FW_BOLD;
    const unsigned char* begin = bold ? win16_font_bold : win16_font_sans;
    const unsigned char* end = bold ? win16_font_bold_end : win16_font_sans_end;
    if (FT_New_Memory_Face(Library(), begin, static_cast<FT_Long>(end - begin), 0, &f->face->face) != 0) {
        f->face->face = nullptr;
        f->face->metrics.height = f->face->metrics.ascent = 1;
        return f;
    }
    ComputeMetrics(*f->face, lf, bold);
    return f;
}

FontObj* SelectedFont(const DCObj& dc) {
    GdiObject* o = Peek(dc.st.font);
    if (o && o->kind == ObjKind::Font) return static_cast<FontObj*>(o);
    return static_cast<FontObj*>(Peek(State().stock[SYSTEM_FONT]));
}

const TextMetricsPx& Metrics(FontObj& font) {
    ComputeWidths(*font.face);
    return font.face->metrics;
}

int FontHeight(const FontObj& font) { return font.face->metrics.height; }

int CharAdvance(FontObj& font, unsigned char c) { return font.face->GlyphFor(c).advance; }

int TextWidth(FontObj& font, const char* s, int n) {
    int w = 0;
    for (int i = 0; i < n; ++i) w += CharAdvance(font, static_cast<unsigned char>(s[i]));
    return w;
}

HFONT DialogFont() { return WORD_HANDLE(HFONT, State().stock[ANSI_VAR_FONT]); }
HFONT SystemFont() { return WORD_HANDLE(HFONT, State().stock[SYSTEM_FONT]); }

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

HFONT WINAPI CreateFontIndirect(const LOGFONT FAR* lplf) {
    if (!lplf) return nullptr;
    return WORD_HANDLE(HFONT, AddObject(MakeFont(*lplf)));
}

HFONT WINAPI CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight, BYTE fbItalic,
                        BYTE fbUnderline, BYTE fbStrikeOut, BYTE fbCharSet, BYTE fbOutputPrecision,
                        BYTE fbClipPrecision, BYTE fbQuality, BYTE fbPitchAndFamily, LPCSTR lpszFace) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(nHeight);
    lf.lfWidth = static_cast<int16_t>(nWidth);
    lf.lfEscapement = static_cast<int16_t>(nEscapement);
    lf.lfOrientation = static_cast<int16_t>(nOrientation);
    lf.lfWeight = static_cast<int16_t>(fnWeight);
    lf.lfItalic = fbItalic;
    lf.lfUnderline = fbUnderline;
    lf.lfStrikeOut = fbStrikeOut;
    lf.lfCharSet = fbCharSet;
    lf.lfOutPrecision = fbOutputPrecision;
    lf.lfClipPrecision = fbClipPrecision;
    lf.lfQuality = fbQuality;
    lf.lfPitchAndFamily = fbPitchAndFamily;
    if (lpszFace) std::strncpy(lf.lfFaceName, lpszFace, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

}  // extern "C"
