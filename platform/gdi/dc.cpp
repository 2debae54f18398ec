// Device contexts: screen DCs made by USER, memory DCs made by the program, their attributes,
// SaveDC/RestoreDC, clipping and the window origin.
#include <algorithm>
#include <utility>

#include "device_rect.h"
#include "draw_target.h"
#include "objects.h"
#include "palette.h"

namespace win16::gdi {

namespace {

IRect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

void SetClip(DCObj& dc, POINT origin, const std::vector<RECT>& clip) {
    dc.originX = origin.x;
    dc.originY = origin.y;
    std::vector<IRect> rects;
    rects.reserve(clip.size());
    for (const RECT& r : clip) rects.push_back(FromRECT(r));
    dc.baseClip = MakeDisjoint(rects);
    dc.clipStale = true;
}

// Logical rectangle to device pixels relative to the DC's origin (where clip ops are kept).
IRect ToOriginRelative(const DCObj& dc, int l, int t, int r, int b) {
    long long x0 = static_cast<long long>(l) - dc.st.orgX, x1 = static_cast<long long>(r) - dc.st.orgX;
    long long y0 = static_cast<long long>(t) - dc.st.orgY, y1 = static_cast<long long>(b) - dc.st.orgY;
    return {ClampCoord(std::min(x0, x1)), ClampCoord(std::min(y0, y1)), ClampCoord(std::max(x0, x1)),
            ClampCoord(std::max(y0, y1))};
}

RectList ComputeClip(const DCObj& dc, const Surface& s) {
    IRect bounds{0, 0, s.width, s.height};
    RectList clip = dc.screen ? IntersectList(dc.baseClip, bounds) : RectList{bounds};
    for (const ClipOp& op : dc.st.clipOps) {
        IRect r{op.rect.left + dc.originX, op.rect.top + dc.originY, op.rect.right + dc.originX,
                op.rect.bottom + dc.originY};
        clip = op.exclude ? SubtractList(clip, r) : IntersectList(clip, r);
    }
    return clip;
}

int RegionKind(const DCObj& dc) {
    Surface* s = DCSurface(dc, nullptr);
    Surface none(0, 0);
    RectList clip = ComputeClip(dc, s ? *s : none);
    if (clip.empty()) return NULLREGION;
    return clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int AddClipOp(HDC hdc, bool exclude, int l, int t, int r, int b) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return ERROR;
    dc->st.clipOps.push_back({exclude, ToOriginRelative(*dc, l, t, r, b)});
    dc->clipStale = true;
    return RegionKind(*dc);
}

}  // namespace

HDC CreateScreenDC(POINT origin, const std::vector<RECT>& clip) {
    auto dc = std::make_unique<DCObj>();
    dc->screen = true;
    ResetDCState(dc->st);
    SetClip(*dc, origin, clip);
    return WORD_HANDLE(HDC, AddObject(std::move(dc)));
}

void DestroyScreenDC(HDC hdc) {
    WORD h = HANDLE_WORD(hdc);
    GdiObject* o = Peek(h);
    if (!o || o->kind != ObjKind::DC) {
        ++State().doubleDeletes;
        return;
    }
    State().table.Remove(h);
}

void SetScreenDCClip(HDC hdc, POINT origin, const std::vector<RECT>& clip) {
    if (DCObj* dc = Lookup<DCObj>(hdc); dc && dc->screen) SetClip(*dc, origin, clip);
}

void RefreshClip(DCObj& dc, const Surface& s) {
    dc.clipCache = ComputeClip(dc, s);
    dc.clipWidth = s.width;
    dc.clipHeight = s.height;
    dc.clipStale = false;
}

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (hdc && !Lookup<DCObj>(hdc)) return nullptr;
    auto dc = std::make_unique<DCObj>();
    ResetDCState(dc->st);
    dc->st.bitmap = State().defaultBitmap;
    return WORD_HANDLE(HDC, AddObject(std::move(dc)));
}

BOOL WINAPI DeleteDC(HDC hdc) {
    WORD h = HANDLE_WORD(hdc);
    if (!h) return FALSE;
    GdiObject* o = Peek(h);
    if (!o) {
        ++State().doubleDeletes;
        return FALSE;
    }
    // Screen DCs belong to USER (ReleaseDC/EndPaint).
    if (o->kind != ObjKind::DC || static_cast<DCObj*>(o)->screen) return FALSE;
    State().table.Remove(h);
    return TRUE;
}

int WINAPI SaveDC(HDC hdc) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->st);
    return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return FALSE;
    int depth = static_cast<int>(dc->saved.size());
    int level = nSavedDC < 0 ? depth + 1 + nSavedDC : nSavedDC;
    if (level < 1 || level > depth) return FALSE;
    dc->st = dc->saved[level - 1];
    dc->saved.resize(level - 1);
    dc->clipStale = true;
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int iCapability) {
    Surface* s = State().screen;
    const int bits = State().colors.bits;
    switch (iCapability) {
    case HORZRES: return s ? s->width : 640;
    case VERTRES: return s ? s->height : 480;
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    // A palette device counts its static colours; true colour has more than an int says.
    case NUMCOLORS: return bits == 8 ? kStaticColors : (bits == 4 ? kVgaColors : -1);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return bits == 8 ? 256 : 0;
    case NUMRESERVED: return bits == 8 ? kStaticColors : 0;
    case COLORRES: return bits == 8 ? 18 : 0;  // the DAC's 6 bits a primary
    case RASTERCAPS:  // bitblt, >64K bitmaps, DIBs, DIB to device; a palette at 8 bits
        return 0x0001 | 0x0008 | 0x0080 | 0x0200 | (bits == 8 ? RC_PALETTE : 0);
    default: return 0;
    }
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF clrref) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return 0;
    return std::exchange(dc->st.textColor, clrref);
}
COLORREF WINAPI GetTextColor(HDC hdc) {
    DCObj* dc = Lookup<DCObj>(hdc);
    return dc ? dc->st.textColor : 0;
}
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF clrref) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return 0x80000000;
    return std::exchange(dc->st.bkColor, clrref);
}
COLORREF WINAPI GetBkColor(HDC hdc) {
    DCObj* dc = Lookup<DCObj>(hdc);
    return dc ? dc->st.bkColor : 0;
}
int WINAPI SetBkMode(HDC hdc, int fnBkMode) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc || (fnBkMode != TRANSPARENT && fnBkMode != OPAQUE)) return 0;
    return std::exchange(dc->st.bkMode, fnBkMode);
}
int WINAPI GetBkMode(HDC hdc) {
    DCObj* dc = Lookup<DCObj>(hdc);
    return dc ? dc->st.bkMode : 0;
}
int WINAPI SetROP2(HDC hdc, int fnDrawMode) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc || fnDrawMode < R2_BLACK || fnDrawMode > R2_WHITE) return 0;
    return std::exchange(dc->st.rop2, fnDrawMode);
}

int WINAPI IntersectClipRect(HDC hdc, int l, int t, int r, int b) { return AddClipOp(hdc, false, l, t, r, b); }
int WINAPI ExcludeClipRect(HDC hdc, int l, int t, int r, int b) { return AddClipOp(hdc, true, l, t, r, b); }

DWORD WINAPI SetWindowOrg(HDC hdc, int nXOrigin, int nYOrigin) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return 0;
    DWORD old = static_cast<DWORD>(MAKELONG(dc->st.orgX, dc->st.orgY));
    dc->st.orgX = nXOrigin;
    dc->st.orgY = nYOrigin;
    return old;
}

DWORD WINAPI GetCurrentPosition(HDC hdc) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return 0;
    return static_cast<DWORD>(MAKELONG(dc->st.curX, dc->st.curY));
}

}  // extern "C"
