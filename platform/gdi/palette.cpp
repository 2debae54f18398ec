// Logical palettes: CreatePalette, entries, nearest index, selection and realisation. The screen
// is true colour, so realising changes nothing on it; DIB_PAL_COLORS and PALETTEINDEX colours
// map through the logical palette selected in the DC.
#include "palette.h"

#include <algorithm>
#include <cstring>

namespace win16::gdi {

std::unique_ptr<PaletteObj> MakeDefaultPalette() {
    static const uint8_t kStatic[20][3] = {
        {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00}, {0x00, 0x00, 0x80},
        {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0}, {0xC0, 0xDC, 0xC0}, {0xA6, 0xCA, 0xF0},
        {0xFF, 0xFB, 0xF0}, {0xA0, 0xA0, 0xA4}, {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00},
        {0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
    };
    auto p = std::make_unique<PaletteObj>();
    for (const auto& c : kStatic) p->entries.push_back({c[0], c[1], c[2], 0});
    return p;
}

const PaletteObj& SelectedPalette(const DCObj& dc) {
    GdiObject* o = Peek(dc.st.palette);
    if (o && o->kind == ObjKind::Palette) return *static_cast<PaletteObj*>(o);
    return *static_cast<PaletteObj*>(Peek(State().stock[DEFAULT_PALETTE]));
}

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

HPALETTE WINAPI CreatePalette(const LOGPALETTE FAR* lplgpl) {
    if (!lplgpl || lplgpl->palVersion != 0x300 || lplgpl->palNumEntries == 0) return nullptr;
    auto p = std::make_unique<PaletteObj>();
    p->entries.assign(lplgpl->palPalEntry, lplgpl->palPalEntry + lplgpl->palNumEntries);
    return WORD_HANDLE(HPALETTE, AddObject(std::move(p)));
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY FAR* lppe) {
    PaletteObj* p = Lookup<PaletteObj>(hpal);
    if (!p) return 0;
    UINT size = static_cast<UINT>(p->entries.size());
    if (!lppe) return size;
    if (iStart >= size) return 0;
    UINT n = std::min<UINT>(cEntries, size - iStart);
    std::memcpy(lppe, p->entries.data() + iStart, n * sizeof(PALETTEENTRY));
    return n;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE hpal, COLORREF clrref) {
    PaletteObj* p = Lookup<PaletteObj>(hpal);
    if (!p) return 0;
    UINT best = 0;
    long bestDistance = -1;
    for (UINT i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        long dr = long(e.peRed) - GetRValue(clrref), dg = long(e.peGreen) - GetGValue(clrref),
             db = long(e.peBlue) - GetBValue(clrref);
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL fPalBack) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc || !Lookup<PaletteObj>(hpal)) return nullptr;
    WORD previous = dc->st.palette;
    dc->st.palette = HANDLE_WORD(hpal);
    return WORD_HANDLE(HPALETTE, previous);
}

UINT WINAPI RealizePalette(HDC hdc) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return 0;
    // The static colours are always there; a logical palette maps all its entries.
    if (dc->st.palette == State().stock[DEFAULT_PALETTE]) return 0;
    return static_cast<UINT>(SelectedPalette(*dc).entries.size());
}

}  // extern "C"
