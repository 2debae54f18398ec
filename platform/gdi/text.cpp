// TextOut, ExtTextOut and text metrics: glyphs are one bit a pixel, drawn in the text colour
// over an optional background box in the background colour.
#include <algorithm>
#include <cstring>

#include "device_rect.h"
#include "draw_target.h"
#include "font.h"
#include "objects.h"

namespace win16::gdi {

// Draws n characters with the cell's top left at (x, y) in surface coordinates, clipped to the
// target's region and, if given, to `clip`. `underline` is the index of one character to
// underline, -1 for none; `dx`, if given, holds n advances that replace the font's own. `touched`
// grows by each clipped glyph box and line, not by the inked pixels alone.
void DrawGlyphs(const Target& t, FontObj& font, int x, int y, const char* s, int n, uint32_t color,
                const IRect* clip, int underline, const int* dx, IRect* touched) {
    FontFace& face = *font.face;
    const TextMetricsPx& m = face.metrics;
    RectList pieces = clip ? IntersectList(t.Clip(), *clip) : t.Clip();
    if (pieces.empty()) return;
    IRect bounds = Bounds(pieces);
    // The pen is 64 bits wide so that adding advances can't overflow before the limit check at the
    // end of the loop.
    long long penX = x;
    // Glyphs and lines are placed from the baseline: with y = 100 and an ascent of 12 it is 112,
    // and a glyph whose top is 9 starts at row 103.
    const long long baseline = static_cast<long long>(y) + m.ascent;
    auto line = [&](long long x0, long long x1, long long ly) {
        IRect r = RectFrom(x0, ly, x1 - x0, 1);
        for (const IRect& piece : pieces) {
            IRect i = Intersect(piece, r);
            if (i.Empty()) continue;
            std::fill(t.surface->Row(i.top) + i.left, t.surface->Row(i.top) + i.right, color);
            if (touched) UnionInto(*touched, i);
        }
    };
    const long long start = penX;
    for (int k = 0; k < n; ++k) {
        // Through unsigned char, so that codes from 0x80 up don't turn negative where char is
        // signed.
        const Glyph& g = face.GlyphFor(static_cast<unsigned char>(s[k]));
        int advance = dx ? dx[k] : g.advance;
        // The line is as wide as the glyph's own advance, even when dx spaces the characters
        // differently.
        if (k == underline) line(penX, penX + g.advance, baseline + 1);
        IRect box = RectFrom(penX + g.left, baseline - g.top, g.width, g.rows);
        // One test against the bounds of all pieces spares glyphs wholly outside them the walk
        // through the list.
        if (!Intersect(box, bounds).Empty()) {
            for (const IRect& piece : pieces) {
                IRect i = Intersect(piece, box);
                if (i.Empty()) continue;
                for (int py = i.top; py < i.bottom; ++py) {
                    // Glyph pixels take a byte each, g.width to a row. Taking off box.left lets
                    // the surface column index the glyph too: with box.left = 100, src[100] is the
                    // row's first pixel.
                    const uint8_t* src = g.pixels.data() + static_cast<size_t>(py - box.top) * g.width - box.left;
                    uint32_t* out = t.surface->Row(py);
                    for (int px = i.left; px < i.right; ++px)
                        if (src[px]) out[px] = color;
                }
                if (touched) UnionInto(*touched, i);
            }
        }
        penX += advance;
        // The rest of the string is dropped once the pen passes the limit; the underline and
        // strikeout below then end where the pen stopped.
        if (penX > kCoordLimit) break;
    }
    if (font.log.lfUnderline) line(start, penX, baseline + 1);
    if (font.log.lfStrikeOut) line(start, penX, baseline - m.ascent / 3);
}

}  // namespace win16::gdi

using namespace win16::gdi;

namespace {

int TextWidthWithDx(FontObj& font, const char* s, int n, const int* dx) {
    if (!dx) return TextWidth(font, s, n);
    int w = 0;
    for (int i = 0; i < n; ++i) w += dx[i];
    return w;
}

// Both text calls end here. Backgrounds are filled before the glyphs, which would be painted over
// otherwise, and `touched` gathers all three steps so that the screen is notified once.
BOOL OutputText(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR s, int n, const int* dx) {
    Target t;
    if (!MakeTarget(hdc, t)) return FALSE;
    FontObj* font = SelectedFont(*t.dc);
    const DCState& st = t.dc->st;
    uint32_t bk = ResolveColor(*t.dc, st.bkColor, t.mono);
    uint32_t fg = ResolveColor(*t.dc, st.textColor, t.mono);
    IRect touched;
    IRect box;
    // The sides are widened before subtracting, so that a rectangle with extreme corners doesn't
    // overflow.
    if (rc) box = t.Device(rc->left, rc->top, static_cast<long long>(rc->right) - rc->left,
                           static_cast<long long>(rc->bottom) - rc->top);
    if (rc && (options & ETO_OPAQUE)) FillDevice(t, box, bk, 0xF0, &touched);
    // A null or empty string skips only the text: an opaque rectangle has been filled by now.
    if (s && n > 0) {
        int width = TextWidthWithDx(*font, s, n, dx);
        IRect textBox = t.Device(x, y, width, FontHeight(*font));
        if (rc && (options & ETO_CLIPPED)) textBox = Intersect(textBox, box);
        if (st.bkMode == OPAQUE) FillDevice(t, textBox, bk, 0xF0, &touched);
        // Cutting the background box is not enough, since glyphs can reach outside it; they get
        // the rectangle as a clip of their own.
        const IRect* clip = (rc && (options & ETO_CLIPPED)) ? &box : nullptr;
        // DrawGlyphs does no mapping, so the target's offset is added here.
        DrawGlyphs(t, *font, x + t.dx, y + t.dy, s, n, fg, clip, -1, dx, &touched);
    }
    NotifyScreen(t, touched);
    return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI TextOut(HDC hdc, int nXStart, int nYStart, LPCSTR lpszString, int cbString) {
    return OutputText(hdc, nXStart, nYStart, 0, nullptr, lpszString, cbString, nullptr);
}

BOOL WINAPI ExtTextOut(HDC hdc, int nXStart, int nYStart, UINT fuOptions, const RECT FAR* lprc, LPCSTR lpszString,
                       UINT cbString, int FAR* lpDx) {
    return OutputText(hdc, nXStart, nYStart, fuOptions, lprc, lpszString, static_cast<int>(cbString), lpDx);
}

DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR lpszString, int cbString) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return 0;
    FontObj* font = SelectedFont(*dc);
    int w = (lpszString && cbString > 0) ? TextWidth(*font, lpszString, cbString) : 0;
    // Width in the low word, height in the high word: 300 by 16 gives 0x0010012C. The height is
    // reported for an empty string too.
    return static_cast<DWORD>(MAKELONG(w, FontHeight(*font)));
}

BOOL WINAPI GetTextMetrics(HDC hdc, TEXTMETRIC FAR* lptm) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc || !lptm) return FALSE;
    FontObj* font = SelectedFont(*dc);
    const TextMetricsPx& m = Metrics(*font);
    // Zeroed first, so that fields not set below reach the caller as 0.
    TEXTMETRIC tm{};
    tm.tmHeight = static_cast<int16_t>(m.height);
    tm.tmAscent = static_cast<int16_t>(m.ascent);
    tm.tmDescent = static_cast<int16_t>(m.descent);
    tm.tmInternalLeading = static_cast<int16_t>(m.internalLeading);
    tm.tmExternalLeading = static_cast<int16_t>(m.externalLeading);
    tm.tmAveCharWidth = static_cast<int16_t>(m.aveCharWidth);
    tm.tmMaxCharWidth = static_cast<int16_t>(m.maxCharWidth);
    tm.tmWeight = static_cast<int16_t>(m.weight);
    tm.tmItalic = font->log.lfItalic;
    tm.tmUnderlined = font->log.lfUnderline;
    tm.tmStruckOut = font->log.lfStrikeOut;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    tm.tmPitchAndFamily = FF_SWISS | 0x01;  // bit 0 set: variable pitch
    tm.tmCharSet = ANSI_CHARSET;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    *lptm = tm;
    return TRUE;
}

}  // extern "C"
