// Where a DC draws: the target a drawing call works out from a DC (its surface, offset and clip
// list), the colours of its pixels, and what every drawing call shares, inline where a reveal's
// thousands of BitBlt strips pass (MakeTarget, the raster operations, NotifyScreen). Private to
// gdi/.
#pragma once

#include <cstdint>

#include "device_rect.h"
#include "objects.h"
#include "surface.h"
#include "win16.h"

namespace win16::gdi {

// ---- Colours -----------------------------------------------------------------------------------
// Surfaces hold 0x00RRGGBB, COLORREFs are 0x00BBGGRR.
inline uint32_t RgbToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF PixelToRgb(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }
constexpr uint32_t kWhite = 0xFFFFFF;
// Monochrome bitmaps keep black and white only; any colour maps to the nearer of the two.
inline uint32_t ToMono(uint32_t p) {
    unsigned sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    return sum >= 0x180 ? kWhite : 0;
}

// ---- The target --------------------------------------------------------------------------------
struct Target {
    DCObj* dc = nullptr;
    Surface* surface = nullptr;
    bool mono = false;
    bool screen = false;
    int dx = 0, dy = 0;  // logical + (dx, dy) = device pixel
    const RectList* clip = nullptr;  // disjoint, inside the surface; the DC's own, valid for one call
    const RectList& Clip() const { return *clip; }
    IRect Device(long long x, long long y, long long w, long long h) const { return RectFrom(x + dx, y + dy, w, h); }
};
// `settle` false leaves held output waiting (pending_strips.h): for the calls that may join it.
inline Surface* DCSurface(const DCObj& dc, bool* mono, bool settle = true) {
    if (dc.screen) {
        if (mono) *mono = false;
        if (settle) Settle(State().screen);
        return State().screen;
    }
    // A memory DC's bitmap, looked up by its handle: two loads (handle_table.h), and a bitmap a
    // DC holds cannot be deleted.
    BitmapObj* b = Lookup<BitmapObj>(dc.st.bitmap);
    if (!b) return nullptr;
    if (mono) *mono = b->mono;
    return &b->Pixels(settle);
}
// Works out the DC's clip list for surface `s` again (dc.cpp).
void RefreshClip(DCObj& dc, const Surface& s);
// False when the DC is unknown or has no pixels to draw on. A source of a copy needs no clip
// list (a DC's clip limits what is drawn on it, not what is read from it). Inline, as are the
// look-ups it makes: a reveal makes two for each of its thousands of strips.
inline bool MakeTarget(HDC hdc, Target& t, bool withClip = true, bool settle = true) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return false;
    t.dc = dc;
    t.screen = dc->screen;
    t.surface = DCSurface(*dc, &t.mono, settle);
    if (!t.surface) return false;
    t.dx = dc->originX - dc->st.orgX;
    t.dy = dc->originY - dc->st.orgY;
    if (withClip) {
        if (dc->clipStale || dc->clipWidth != t.surface->width || dc->clipHeight != t.surface->height)
            RefreshClip(*dc, *t.surface);
        t.clip = &dc->clipCache;
    } else {
        t.clip = &dc->noClip;
    }
    return true;
}
uint32_t ResolveColor(const DCObj& dc, COLORREF c, bool mono);
// A pixel of the target with every bit set (white): what inversions flip.
inline uint32_t Ones(const Target& t) { return t.mono ? kWhite : State().colors.ones; }
// The brush of the DC as a pixel; false for a null brush.
bool BrushPixel(const Target& t, WORD brush, uint32_t& pixel);

// ---- Shared primitives -------------------------------------------------------------------------
// The ternary raster operation with code `rop3` (bits 16..23 of a ROP) on one pixel.
inline uint32_t Rop3(unsigned rop3, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (rop3 >> i & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r & 0xFFFFFF;
}
// The binary raster operation R2_x on one pixel.
inline uint32_t Rop2(int code, uint32_t p, uint32_t d) {
    unsigned table = static_cast<unsigned>(code - 1) & 15;
    uint32_t r = 0;
    for (unsigned i = 0; i < 4; ++i)
        if (table >> i & 1) r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    return r & 0xFFFFFF;
}
// Fills `r` (device, any size) clipped to the target with a raster operation of pattern and
// destination (ROP3 code), fast for copies and inversions.
void FillDevice(const Target& t, const IRect& r, uint32_t pattern, unsigned rop3, IRect* touched);
// Same with an R2_ code (pens).
void FillDeviceRop2(const Target& t, const IRect& r, uint32_t pen, int rop2, IRect* touched);
// Tells the screen observer what changed, when the target is the screen. Inline: a reveal
// makes thousands of strips, and most output goes to bitmaps, not the screen.
inline void NotifyScreen(const Target& t, const IRect& touched, ScreenWrite how = ScreenWrite::Drawn) {
    if (!t.screen || touched.Empty()) return;
    GdiState& s = State();
    if (!s.observer) return;
    RECT r{static_cast<int16_t>(touched.left), static_cast<int16_t>(touched.top), static_cast<int16_t>(touched.right),
           static_cast<int16_t>(touched.bottom)};
    s.observer->ScreenWritten(r, how);
}
// Keeps a copy to the screen in the log (when enabled) and in the log file (when configured).
void RecordScreenBlt(const BltRecord& record);
// Whether either of them is on, so that callers make no record for nobody.
inline bool ScreenBltsRecorded() {
    const GdiState& s = State();
    return s.bltLogEnabled || s.bltLogFile;
}

}  // namespace win16::gdi
