// Colours of a DC and the fill primitive that every rectangle, span and pattern copy uses.
#include <algorithm>

#include "device_rect.h"
#include "draw_target.h"
#include "objects.h"
#include "palette.h"

namespace win16::gdi {

uint32_t ResolveColor(const DCObj& dc, COLORREF c, bool mono) {
    uint32_t pixel;
    const bool index = (c >> 24) == 1;  // PALETTEINDEX: an entry of the selected logical palette
    if (index) {
        const PaletteObj& pal = SelectedPalette(dc);
        WORD i = static_cast<WORD>(c);
        if (Palettized() && !mono) return EntryPixel(pal, i);
        pixel = i < pal.entries.size()
                    ? (uint32_t(pal.entries[i].peRed) << 16) | (uint32_t(pal.entries[i].peGreen) << 8) | pal.entries[i].peBlue
                    : 0;
    } else {
        pixel = RgbToPixel(c & 0xFFFFFF);
        // No dithering: a solid colour the palette lacks is drawn in its nearest colour, so a
        // colour is one pixel value wherever it is drawn, and copies and inversions keep it.
        if (Palettized() && !mono) return MatchColor(SelectedPalette(dc), pixel);
    }
    return mono ? ToMono(pixel) : pixel;
}

bool BrushPixel(const Target& t, WORD brush, uint32_t& pixel) {
    BrushObj* b = Lookup<BrushObj>(brush);
    if (!b || b->log.lbStyle == BS_NULL) return false;
    pixel = ResolveColor(*t.dc, b->log.lbColor, t.mono);
    return true;
}

template <typename Op>
static void ForEachSpan(const Target& t, const IRect& r, IRect* touched, Op op) {
    for (const IRect& piece : t.Clip()) {
        IRect i = Intersect(piece, r);
        if (i.Empty()) continue;
        for (int y = i.top; y < i.bottom; ++y) op(t.surface->Row(y) + i.left, t.surface->Row(y) + i.right);
        if (touched) UnionInto(*touched, i);
    }
}

void FillDevice(const Target& t, const IRect& r, uint32_t pattern, unsigned rop3, IRect* touched) {
    if (t.mono) pattern = ToMono(pattern);
    rop3 &= 0xFF;
    switch (rop3) {
    case 0xAA: return;  // the destination as it is
    case 0x00:  // BLACKNESS
    case 0xFF:  // WHITENESS
        pattern = rop3 ? Ones(t) : 0;
        [[fallthrough]];
    case 0xF0: ForEachSpan(t, r, touched, [&](uint32_t* a, uint32_t* b) { std::fill(a, b, pattern); }); return;
    case 0x55: pattern = Ones(t); [[fallthrough]];
    case 0x5A:
        ForEachSpan(t, r, touched, [&](uint32_t* a, uint32_t* b) {
            for (; a < b; ++a) *a ^= pattern;
        });
        return;
    default:
        ForEachSpan(t, r, touched, [&](uint32_t* a, uint32_t* b) {
            for (const uint32_t ones = Ones(t); a < b; ++a) *a = Rop3(rop3, pattern, 0, *a) & ones;
        });
    }
}

void FillDeviceRop2(const Target& t, const IRect& r, uint32_t pen, int rop2, IRect* touched) {
    if (t.mono) pen = ToMono(pen);
    switch (rop2) {
    case R2_COPYPEN: FillDevice(t, r, pen, 0xF0, touched); return;
    case R2_XORPEN: FillDevice(t, r, pen, 0x5A, touched); return;
    case R2_NOT: FillDevice(t, r, 0, 0x55, touched); return;
    case R2_BLACK: FillDevice(t, r, 0, 0x00, touched); return;
    case R2_WHITE: FillDevice(t, r, 0, 0xFF, touched); return;
    case 11: return;  // R2_NOP
    default:
        ForEachSpan(t, r, touched, [&](uint32_t* a, uint32_t* b) {
            for (const uint32_t ones = Ones(t); a < b; ++a) *a = Rop2(rop2, pen, *a) & ones;
        });
    }
}

}  // namespace win16::gdi
