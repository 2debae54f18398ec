// GDI's own state: the object table, device contexts and the helpers that every drawing file
// shares (rectangles in device pixels, clip lists, colour conversion). Private to gdi/.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "kernel/handle_table.h"
#include "surface.h"
#include "system_palette.h"
#include "win16.h"

namespace win16::gdi {

// ---- Rectangles in device pixels ---------------------------------------------------------------
struct IRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(right - left) * (bottom - top); }
};
using RectList = std::vector<IRect>;

// Coordinates far outside any surface are clamped here, so sums of two never overflow.
constexpr long long kCoordLimit = 1 << 29;
inline int ClampCoord(long long v) {
    return static_cast<int>(v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v));
}
// A rectangle from a corner and an extent given by the program, in 64 bits until clamped.
inline IRect RectFrom(long long x, long long y, long long w, long long h) {
    return {ClampCoord(x), ClampCoord(y), ClampCoord(x + w), ClampCoord(y + h)};
}
inline IRect Intersect(const IRect& a, const IRect& b) {
    IRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return r.Empty() ? IRect{} : r;
}
// Grows `acc` to cover `r`.
inline void UnionInto(IRect& acc, const IRect& r) {
    if (r.Empty()) return;
    if (acc.Empty()) {
        acc = r;
        return;
    }
    acc = {std::min(acc.left, r.left), std::min(acc.top, r.top), std::max(acc.right, r.right), std::max(acc.bottom, r.bottom)};
}
IRect Bounds(const RectList& list);
// Pieces of `list` that are also inside `r` / outside `r`.
RectList IntersectList(const RectList& list, const IRect& r);
RectList SubtractList(const RectList& list, const IRect& r);
// Disjoint pieces covering the union of `rects`.
RectList MakeDisjoint(const std::vector<IRect>& rects);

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

// ---- Objects -----------------------------------------------------------------------------------
enum class ObjKind : uint8_t { Pen, Brush, Font, Palette, Bitmap, Icon, DC };

struct GdiObject {
    explicit GdiObject(ObjKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    ObjKind kind;
    bool stock = false;
};

struct PenObj : GdiObject {
    static constexpr ObjKind kKind = ObjKind::Pen;
    PenObj() : GdiObject(kKind) {}
    LOGPEN log{};
};

struct BrushObj : GdiObject {
    static constexpr ObjKind kKind = ObjKind::Brush;
    BrushObj() : GdiObject(kKind) {}
    LOGBRUSH log{};
};

struct FontFace;  // font.cpp
struct FontObj : GdiObject {
    static constexpr ObjKind kKind = ObjKind::Font;
    FontObj();
    ~FontObj() override;
    LOGFONT log{};
    std::unique_ptr<FontFace> face;
};

struct PaletteObj : GdiObject {
    static constexpr ObjKind kKind = ObjKind::Palette;
    PaletteObj() : GdiObject(kKind) {}
    std::vector<PALETTEENTRY> entries;
    // At a palette depth, the system palette entry each entry maps to (palette.cpp): fixed by
    // the last realisation, or, for a palette never realised, worked out afresh for the system
    // palette of `mappedVersion`.
    mutable std::vector<uint8_t> mapping;
    mutable uint32_t mappedVersion = 0;
    mutable bool realised = false;
    bool systemDefault = false;  // the stock DEFAULT_PALETTE: the static colours
};

struct BitmapObj : GdiObject {
    static constexpr ObjKind kKind = ObjKind::Bitmap;
    BitmapObj() : GdiObject(kKind) {}
    ~BitmapObj() override;  // gives the pixels back to the pool (pixel_pool.h)
    // The pixels, black as a new bitmap's are. Reused memory is cleared here, on first use,
    // unless a conversion writes every pixel first (Overwritten), so a slideshow's off-screen
    // bitmap is not cleared only to be overwritten at once.
    // Both land the output held back that involves the pixels first (pending_strips.h), unless
    // `settle` is false: for the column copies that may join it.
    Surface& Pixels(bool settle = true);
    Surface& Overwritten();
    Surface surface;  // reach it through Pixels() or Overwritten()
    bool mono = false;
    bool uncleared = false;
    uint64_t charged = 0;  // bytes taken from the platform's memory limit for the pixels
};

struct IconObj : GdiObject {
    static constexpr ObjKind kKind = ObjKind::Icon;
    IconObj() : GdiObject(kKind) {}
    Surface image;              // the XOR image
    std::vector<uint8_t> mask;  // the AND mask, one byte a pixel: 1 keeps the screen
};

struct ClipOp {
    bool exclude = false;
    IRect rect;  // device pixels relative to the DC's origin
};

// What SaveDC saves.
struct DCState {
    WORD pen = 0, brush = 0, font = 0, palette = 0, bitmap = 0;
    bool paletteBackground = false;  // SelectPalette's bForceBackground
    // The object `bitmap` names, kept beside it so that a copy from the DC does not look it up
    // (a bitmap that a DC's state holds cannot be deleted); set wherever `bitmap` is.
    BitmapObj* bitmapObject = nullptr;
    COLORREF textColor = 0, bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int curX = 0, curY = 0;  // logical
    int orgX = 0, orgY = 0;  // window origin
    std::vector<ClipOp> clipOps;
};

struct DCObj : GdiObject {
    static constexpr ObjKind kKind = ObjKind::DC;
    DCObj() : GdiObject(kKind) {}
    bool screen = false;
    int originX = 0, originY = 0;  // where logical (0, 0) lands, before the window origin
    RectList baseClip;             // screen DCs: disjoint, screen pixels
    DCState st;
    std::vector<DCState> saved;
    // The clip list worked out for a surface of clipWidth x clipHeight, kept between calls
    // (a reveal makes thousands of copies through one DC) until the clip or origin changes.
    RectList clipCache;
    int clipWidth = -1, clipHeight = -1;
    bool clipStale = true;
    RectList noClip;  // the clip of a DC used only as a source: always empty
};

// ---- The state ---------------------------------------------------------------------------------
struct GdiState {
    GdiState();
    ~GdiState();
    HandleTable<GdiObject> table{0x0100, 1};  // values above the COLOR_x + 1 brush numbers
    WORD stock[SYSTEM_FIXED_FONT + 1] = {};
    WORD defaultBitmap = 0;  // the 1x1 monochrome bitmap of a fresh memory DC
    Surface* screen = nullptr;
    ScreenColors colors;  // the screen's depth and, at a palette depth, the system palette
    std::unique_ptr<Surface> ownScreen;  // the screen made by CreateScreen
    size_t bitmapLead = 0;               // where large bitmaps start, for the screen's place
    ScreenObserver* observer = nullptr;
    bool bltLogEnabled = false;
    bool bltLogFile = false;  // copies to the screen go to a log file too (LogScreenBltsTo)
    std::vector<BltRecord> bltLog;
    long doubleDeletes = 0;
    long selectedDeletes = 0;
    long staleUses = 0;
    COLORREF (*sysColor)(int) = nullptr;
    int held = 0;  // pieces of output held back (pending_strips.h)
};
// The first call starts GDI (objects.cpp); State() is on every call's path, so its check is inline.
GdiState& StartState();
inline GdiState& State() {
    static GdiState& state = StartState();
    return state;
}

// Carries out the output held back that reads or writes `involving` (all of it for null).
void LandHeld(const Surface* involving);
inline void Settle(const Surface* s) {
    if (State().held) LandHeld(s);
}
inline Surface& BitmapObj::Pixels(bool settle) {
    if (settle) Settle(&surface);
    if (uncleared) {
        std::fill(surface.pixels.begin(), surface.pixels.end(), 0u);
        uncleared = false;
    }
    return surface;
}
inline Surface& BitmapObj::Overwritten() {
    Settle(&surface);
    uncleared = false;
    return surface;
}


// A live object of kind T, or nullptr (counted as a stale use when the handle names nothing or
// names another kind; handle 0 is not counted).
inline GdiObject* Peek(WORD h) { return h ? State().table.Peek(h) : nullptr; }
template <typename T>
T* Lookup(WORD h) {
    GdiObject* o = Peek(h);
    if (o && o->kind == T::kKind) return static_cast<T*>(o);
    if (h) ++State().staleUses;
    return nullptr;
}
template <typename T, typename H>
T* Lookup(H handle) { return Lookup<T>(HANDLE_WORD(handle)); }

WORD AddObject(std::unique_ptr<GdiObject> object);
bool IsSelectedAnywhere(WORD h);
void ResetDCState(DCState& st);

// ---- Where a DC draws --------------------------------------------------------------------------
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
    BitmapObj* b = dc.st.bitmapObject;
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
// A new bitmap object; false sizes (not positive, or too many pixels) give 0.
WORD NewBitmap(int width, int height, bool mono);

// Text (text.cpp) used by DrawText and the icons.
struct TextMetricsPx {
    int height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0, weight = 400;
};
FontObj* SelectedFont(const DCObj& dc);
const TextMetricsPx& Metrics(FontObj& font);
int CharAdvance(FontObj& font, unsigned char c);
int TextWidth(FontObj& font, const char* s, int n);
// Draws the glyphs of s[0..n) with the cell's top-left at device (x, y); `underline` is the index
// of a character to underline or -1. Only glyph pixels are written, clipped to `clip`.
void DrawGlyphs(const Target& t, FontObj& font, int x, int y, const char* s, int n, uint32_t color,
                const IRect* clip, int underline, const int* dx, IRect* touched);

}  // namespace win16::gdi
