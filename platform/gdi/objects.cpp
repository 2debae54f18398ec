// The table of GDI objects: stock objects, creation of pens and brushes, selection, deletion,
// GetObject and the accounting by kind.
#include <algorithm>
#include <cstring>

#include "font.h"
#include "objects.h"
#include "palette.h"

namespace win16::gdi {

namespace {

std::unique_ptr<GdiObject> MakeBrush(UINT style, COLORREF color, bool stock) {
    auto b = std::make_unique<BrushObj>();
    b->log.lbStyle = style;
    b->log.lbColor = color;
    b->stock = stock;
    return b;
}

std::unique_ptr<GdiObject> MakePen(UINT style, int width, COLORREF color, bool stock) {
    auto p = std::make_unique<PenObj>();
    p->log.lopnStyle = style;
    p->log.lopnWidth.x = static_cast<int16_t>(width);
    p->log.lopnColor = color;
    p->stock = stock;
    return p;
}

std::unique_ptr<GdiObject> MakeStockFont(int height, int weight) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(height);
    lf.lfWeight = static_cast<int16_t>(weight);
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, weight >= FW_BOLD ? "System" : "MS Sans Serif");
    std::unique_ptr<GdiObject> f = MakeFont(lf);
    f->stock = true;
    return f;
}

void InitStock(GdiState& s) {
    auto add = [&](int index, std::unique_ptr<GdiObject> o) { s.stock[index] = s.table.Add(std::move(o)); };
    add(WHITE_BRUSH, MakeBrush(BS_SOLID, RGB(255, 255, 255), true));
    add(LTGRAY_BRUSH, MakeBrush(BS_SOLID, RGB(192, 192, 192), true));
    add(GRAY_BRUSH, MakeBrush(BS_SOLID, RGB(128, 128, 128), true));
    add(DKGRAY_BRUSH, MakeBrush(BS_SOLID, RGB(64, 64, 64), true));
    add(BLACK_BRUSH, MakeBrush(BS_SOLID, RGB(0, 0, 0), true));
    add(NULL_BRUSH, MakeBrush(BS_NULL, 0, true));
    add(WHITE_PEN, MakePen(PS_SOLID, 1, RGB(255, 255, 255), true));
    add(BLACK_PEN, MakePen(PS_SOLID, 1, RGB(0, 0, 0), true));
    add(NULL_PEN, MakePen(PS_NULL, 1, 0, true));
    // No fixed-pitch face is built in: the fixed stock fonts use the regular face.
    add(OEM_FIXED_FONT, MakeStockFont(kDialogFontHeight, FW_NORMAL));
    add(ANSI_FIXED_FONT, MakeStockFont(kDialogFontHeight, FW_NORMAL));
    add(ANSI_VAR_FONT, MakeStockFont(kDialogFontHeight, FW_NORMAL));
    add(SYSTEM_FONT, MakeStockFont(kSystemFontHeight, FW_BOLD));
    add(DEVICE_DEFAULT_FONT, MakeStockFont(kSystemFontHeight, FW_BOLD));
    add(SYSTEM_FIXED_FONT, MakeStockFont(kSystemFontHeight, FW_BOLD));
    std::unique_ptr<PaletteObj> pal = MakeDefaultPalette();
    pal->stock = true;
    add(DEFAULT_PALETTE, std::move(pal));
    auto bm = std::make_unique<BitmapObj>();
    bm->surface = Surface(1, 1, 0);
    bm->mono = true;
    bm->stock = true;
    s.defaultBitmap = s.table.Add(std::move(bm));
}

template <typename T>
int CopyOut(const T& record, int cb, void* out) {
    if (!out) return static_cast<int>(sizeof(T));
    int n = std::min<int>(cb, sizeof(T));
    if (n <= 0) return 0;
    std::memcpy(out, &record, n);
    return n;
}

}  // namespace

GdiState::GdiState() = default;
GdiState::~GdiState() { held = 0; }  // what was held back is dropped: nobody reads the pixels now

GdiState& StartState() {
    // The font library first (it must outlive the fonts in the table), then the table with its
    // stock objects.
    struct Started {
        Started() { InitStock(state); }
        bool fonts = (StartFontLibrary(), true);
        GdiState state;
    };
    static Started started;
    return started.state;
}

WORD AddObject(std::unique_ptr<GdiObject> object) { return State().table.Add(std::move(object)); }

static bool StateHolds(const DCState& st, WORD h) {
    return st.pen == h || st.brush == h || st.font == h || st.palette == h || st.bitmap == h;
}

bool IsSelectedAnywhere(WORD h) {
    bool found = false;
    State().table.ForEach([&](uint16_t, const GdiObject& o) {
        if (found || o.kind != ObjKind::DC) return;
        const auto& dc = static_cast<const DCObj&>(o);
        if (StateHolds(dc.st, h)) found = true;
        for (const DCState& saved : dc.saved)
            if (StateHolds(saved, h)) found = true;
    });
    return found;
}

// The DC other than `self` whose current or saved state holds bitmap h.
static bool BitmapSelectedElsewhere(WORD h, const DCObj* self) {
    bool found = false;
    State().table.ForEach([&](uint16_t, const GdiObject& o) {
        if (found || o.kind != ObjKind::DC || &o == self) return;
        const auto& dc = static_cast<const DCObj&>(o);
        if (dc.st.bitmap == h) found = true;
        for (const DCState& saved : dc.saved)
            if (saved.bitmap == h) found = true;
    });
    return found;
}

void ResetDCState(DCState& st) {
    GdiState& s = State();
    st = DCState{};
    st.pen = s.stock[BLACK_PEN];
    st.brush = s.stock[WHITE_BRUSH];
    st.font = s.stock[SYSTEM_FONT];
    st.palette = s.stock[DEFAULT_PALETTE];
}

ObjectCounts Counts() {
    GdiState& s = State();
    ObjectCounts c;
    s.table.ForEach([&](uint16_t, const GdiObject& o) {
        if (o.stock) return;
        switch (o.kind) {
        case ObjKind::Pen: ++c.pens; break;
        case ObjKind::Brush: ++c.brushes; break;
        case ObjKind::Font: ++c.fonts; break;
        case ObjKind::Palette: ++c.palettes; break;
        case ObjKind::Bitmap: ++c.bitmaps; break;
        case ObjKind::Icon: ++c.icons; break;
        case ObjKind::DC: ++c.dcs; break;
        }
    });
    c.doubleDeletes = s.doubleDeletes;
    c.selectedDeletes = s.selectedDeletes;
    c.staleUses = s.staleUses;
    return c;
}

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

HGDIOBJ WINAPI GetStockObject(int fnObject) {
    if (fnObject < 0 || fnObject > SYSTEM_FIXED_FONT) return nullptr;
    return WORD_HANDLE(HGDIOBJ, State().stock[fnObject]);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF clrref) {
    return WORD_HANDLE(HBRUSH, AddObject(MakeBrush(BS_SOLID, clrref, false)));
}

HBRUSH WINAPI CreateBrushIndirect(LOGBRUSH FAR* lplb) {
    if (!lplb) return nullptr;
    auto b = std::make_unique<BrushObj>();
    b->log = *lplb;
    return WORD_HANDLE(HBRUSH, AddObject(std::move(b)));
}

HPEN WINAPI CreatePen(int fnPenStyle, int nWidth, COLORREF clrref) {
    if (fnPenStyle < PS_SOLID || fnPenStyle > PS_INSIDEFRAME) return nullptr;
    return WORD_HANDLE(HPEN, AddObject(MakePen(static_cast<UINT>(fnPenStyle), std::max(nWidth, 0), clrref, false)));
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ hgdiobj) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return nullptr;
    WORD h = HANDLE_WORD(hgdiobj);
    GdiObject* o = Peek(h);
    if (!o) {
        if (h) ++State().staleUses;
        return nullptr;
    }
    WORD* slot = nullptr;
    switch (o->kind) {
    case ObjKind::Pen: slot = &dc->st.pen; break;
    case ObjKind::Brush: slot = &dc->st.brush; break;
    case ObjKind::Font: slot = &dc->st.font; break;
    case ObjKind::Bitmap:
        // A bitmap lives in one memory DC at a time; the screen has its own pixels.
        if (dc->screen) return nullptr;
        if (h != State().defaultBitmap && BitmapSelectedElsewhere(h, dc)) return nullptr;
        slot = &dc->st.bitmap;
        break;
    default: return nullptr;  // palettes go through SelectPalette
    }
    WORD previous = *slot;
    *slot = h;
    return WORD_HANDLE(HGDIOBJ, previous);
}

BOOL WINAPI DeleteObject(HGDIOBJ hgdiobj) {
    GdiState& s = State();
    WORD h = HANDLE_WORD(hgdiobj);
    if (!h) return FALSE;
    GdiObject* o = Peek(h);
    if (!o) {
        ++s.doubleDeletes;
        return FALSE;
    }
    if (o->kind == ObjKind::DC || o->kind == ObjKind::Icon) return FALSE;
    if (o->stock) return TRUE;
    if (IsSelectedAnywhere(h)) {
        ++s.selectedDeletes;
        return FALSE;
    }
    s.table.Remove(h);
    return TRUE;
}

int WINAPI GetObject(HGDIOBJ hgdiobj, int cbBuffer, void FAR* lpvObject) {
    GdiObject* o = Peek(HANDLE_WORD(hgdiobj));
    if (!o) {
        if (HANDLE_WORD(hgdiobj)) ++State().staleUses;
        return 0;
    }
    switch (o->kind) {
    case ObjKind::Pen: return CopyOut(static_cast<PenObj*>(o)->log, cbBuffer, lpvObject);
    case ObjKind::Brush: return CopyOut(static_cast<BrushObj*>(o)->log, cbBuffer, lpvObject);
    case ObjKind::Font: return CopyOut(static_cast<FontObj*>(o)->log, cbBuffer, lpvObject);
    case ObjKind::Palette: {
        WORD count = static_cast<WORD>(static_cast<PaletteObj*>(o)->entries.size());
        return CopyOut(count, cbBuffer, lpvObject);
    }
    case ObjKind::Bitmap: {
        auto* b = static_cast<BitmapObj*>(o);
        BITMAP bm{};
        bm.bmType = 0;
        bm.bmWidth = static_cast<int16_t>(b->surface.width);
        bm.bmHeight = static_cast<int16_t>(b->surface.height);
        // A colour bitmap has the screen's format: 32 bits a pixel at true colour, else the depth.
        const int bits = b->mono ? 1 : (Palettized() ? State().colors.bits : 32);
        bm.bmWidthBytes = static_cast<int16_t>((b->surface.width * bits + 15) / 16 * 2);
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<BYTE>(bits);
        bm.bmBits = 0;
        return CopyOut(bm, cbBuffer, lpvObject);
    }
    default: return 0;
    }
}

}  // extern "C"
