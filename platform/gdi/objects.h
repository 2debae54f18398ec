// GDI's object model: the objects behind its handles (pens, brushes, fonts, palettes, bitmaps,
// icons, device contexts and what SaveDC saves), the object table and the rest of GDI's state,
// and looking handles up. Private to gdi/.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device_rect.h"
#include "gdi.h"
#include "kernel/handle_table.h"
#include "surface.h"
#include "system_palette.h"
#include "win16.h"

namespace win16::gdi {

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
// A new bitmap object; false sizes (not positive, or too many pixels) give 0.
WORD NewBitmap(int width, int height, bool mono);

}  // namespace win16::gdi
