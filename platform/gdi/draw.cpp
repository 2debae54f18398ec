// Lines, rectangles and single pixels. Lines leave out their end point; horizontal and
// vertical ones are spans, the rest are stepped only across the clip's bounds.
#include <algorithm>
#include <cstdlib>

#include "device_rect.h"
#include "draw_target.h"
#include "objects.h"
#include "palette.h"
#include "pending_strips.h"

namespace win16::gdi {

namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;

bool InClip(const Target& t, long long x, long long y) {
    for (const IRect& r : t.Clip())
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// The line from (x0, y0) to (x1, y1) in device pixels, without its end point.
void DeviceLine(const Target& t, long long x0, long long y0, long long x1, long long y1, uint32_t color, int rop2,
                int width, IRect& touched) {
    if (x0 == x1 && y0 == y1) return;
    long long lo = -(width / 2), hi = lo + width;
    if (y0 == y1) {
        long long a = x1 > x0 ? x0 : x1 + 1, b = x1 > x0 ? x1 : x0 + 1;
        FillDeviceRop2(t, RectFrom(a, y0 + lo, b - a, hi - lo), color, rop2, &touched);
        return;
    }
    if (x0 == x1) {
        long long a = y1 > y0 ? y0 : y1 + 1, b = y1 > y0 ? y1 : y0 + 1;
        FillDeviceRop2(t, RectFrom(x0 + lo, a, hi - lo, b - a), color, rop2, &touched);
        return;
    }
    IRect bounds = Bounds(t.Clip());
    if (bounds.Empty()) return;
    long long dx = x1 - x0, dy = y1 - y0;
    long long adx = std::llabs(dx), ady = std::llabs(dy);
    bool xMajor = adx >= ady;
    long long n = xMajor ? adx : ady, minorLen = xMajor ? ady : adx;
    int sMajor = (xMajor ? dx : dy) > 0 ? 1 : -1, sMinor = (xMajor ? dy : dx) > 0 ? 1 : -1;
    long long major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    // Steps i whose major coordinate lies inside the clip's bounds (widened by the pen).
    long long bLo = (xMajor ? bounds.left : bounds.top) - width, bHi = (xMajor ? bounds.right : bounds.bottom) + width;
    long long iFirst, iLast;  // inclusive
    if (sMajor > 0) {
        iFirst = std::max(0LL, bLo - major0);
        iLast = std::min(n - 1, bHi - 1 - major0);
    } else {
        iFirst = std::max(0LL, major0 - (bHi - 1));
        iLast = std::min(n - 1, major0 - bLo);
    }
    for (long long i = iFirst; i <= iLast; ++i) {
        long long minor = minor0 + sMinor * static_cast<long long>((static_cast<__int128>(2 * i) * minorLen + n) / (2 * n));
        long long major = major0 + sMajor * i;
        long long x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (width <= 1) {
            if (!InClip(t, x, y)) continue;
            uint32_t& p = t.surface->Row(static_cast<int>(y))[x];
            p = Rop2(rop2, color, p);
            UnionInto(touched, {static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 1, static_cast<int>(y) + 1});
        } else {
            FillDeviceRop2(t, RectFrom(x + lo, y + lo, width, width), color, rop2, &touched);
        }
    }
}

// A one-pixel vertical line, held to be drawn with its neighbours (pending_strips.h); false
// when it must be drawn now.
bool HoldLine(const Target& t, long long x0, long long y0, long long x1, long long y1, uint32_t color, int rop2,
              int width, IRect& touched) {
    if (x0 != x1 || y0 == y1 || width != 1 || rop2 == 11) return false;  // R2_NOP draws nothing
    long long a = y1 > y0 ? y0 : y1 + 1, b = y1 > y0 ? y1 : y0 + 1;
    IRect piece;
    if (!HeldClip(t.Clip(), RectFrom(x0, a, 1, b - a), piece)) return false;
    if (piece.Empty()) return true;
    if (!HoldColumnLine(t.surface, piece, color, rop2, t.mono)) return false;
    touched = piece;
    return true;
}

}  // namespace

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

DWORD WINAPI MoveTo(HDC hdc, int x, int y) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return 0;
    DWORD old = static_cast<DWORD>(MAKELONG(dc->st.curX, dc->st.curY));
    dc->st.curX = x;
    dc->st.curY = y;
    return old;
}

BOOL WINAPI LineTo(HDC hdc, int xEnd, int yEnd) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return FALSE;
    int x0 = dc->st.curX, y0 = dc->st.curY;
    dc->st.curX = xEnd;
    dc->st.curY = yEnd;
    Target t;
    PenObj* pen = Lookup<PenObj>(dc->st.pen);
    if (!pen || pen->log.lopnStyle == PS_NULL || !MakeTarget(hdc, t, true, false)) return TRUE;
    uint32_t color = ResolveColor(*dc, pen->log.lopnColor, t.mono);
    IRect touched;
    const long long dx0 = static_cast<long long>(x0) + t.dx, dy0 = static_cast<long long>(y0) + t.dy;
    const long long dx1 = static_cast<long long>(xEnd) + t.dx, dy1 = static_cast<long long>(yEnd) + t.dy;
    const int width = std::max<int>(1, pen->log.lopnWidth.x);
    if (!HoldLine(t, dx0, dy0, dx1, dy1, color, dc->st.rop2, width, touched)) {
        Settle(t.surface);
        DeviceLine(t, dx0, dy0, dx1, dy1, color, dc->st.rop2, width, touched);
    }
    NotifyScreen(t, touched, ScreenWrite::Line);
    return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect) {
    Target t;
    if (!MakeTarget(hdc, t)) return FALSE;
    const DCState& st = t.dc->st;
    IRect r = t.Device(std::min(nLeftRect, nRightRect), std::min(nTopRect, nBottomRect),
                       std::abs(static_cast<long long>(nRightRect) - nLeftRect),
                       std::abs(static_cast<long long>(nBottomRect) - nTopRect));
    if (r.Empty()) return TRUE;
    IRect touched;
    PenObj* pen = Lookup<PenObj>(st.pen);
    bool framed = pen && pen->log.lopnStyle != PS_NULL;
    uint32_t fill;
    if (BrushPixel(t, st.brush, fill)) {
        // Without a pen the interior reaches one pixel less to the right and bottom.
        IRect inner = framed ? IRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}
                             : IRect{r.left, r.top, r.right - 1, r.bottom - 1};
        FillDeviceRop2(t, inner, fill, st.rop2, &touched);
    }
    if (framed) {
        uint32_t c = ResolveColor(*t.dc, pen->log.lopnColor, t.mono);
        int w = std::max<int>(1, pen->log.lopnWidth.x);
        w = std::min(w, std::min(r.right - r.left, r.bottom - r.top));
        FillDeviceRop2(t, {r.left, r.top, r.right, r.top + w}, c, st.rop2, &touched);
        FillDeviceRop2(t, {r.left, r.bottom - w, r.right, r.bottom}, c, st.rop2, &touched);
        if (r.bottom - r.top > 2 * w) {
            FillDeviceRop2(t, {r.left, r.top + w, r.left + w, r.bottom - w}, c, st.rop2, &touched);
            FillDeviceRop2(t, {r.right - w, r.top + w, r.right, r.bottom - w}, c, st.rop2, &touched);
        }
    }
    NotifyScreen(t, touched);
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int nXPos, int nYPos, COLORREF clrref) {
    Target t;
    if (!MakeTarget(hdc, t)) return kInvalidColor;
    long long x = static_cast<long long>(nXPos) + t.dx, y = static_cast<long long>(nYPos) + t.dy;
    if (!InClip(t, x, y)) return kInvalidColor;
    uint32_t p = ResolveColor(*t.dc, clrref, t.mono);
    t.surface->Row(static_cast<int>(y))[x] = p;
    NotifyScreen(t, {static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 1, static_cast<int>(y) + 1});
    return PixelToRgb(t.mono ? p : ShownColor(p));
}

COLORREF WINAPI GetPixel(HDC hdc, int nXPos, int nYPos) {
    Target t;
    if (!MakeTarget(hdc, t)) return kInvalidColor;
    long long x = static_cast<long long>(nXPos) + t.dx, y = static_cast<long long>(nYPos) + t.dy;
    if (!InClip(t, x, y)) return kInvalidColor;
    const uint32_t p = t.surface->Row(static_cast<int>(y))[x];
    return PixelToRgb(t.mono ? p : ShownColor(p));
}

}  // extern "C"
