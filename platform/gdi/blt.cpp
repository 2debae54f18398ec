// BitBlt and PatBlt: copies between memory and screen DCs in any direction, clipped once to the
// source surface, the destination surface and the destination's clip list, then copied by rows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "device_rect.h"
#include "draw_target.h"
#include "objects.h"
#include "pending_strips.h"

namespace win16::gdi {

namespace {

bool RopUsesSource(unsigned rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
bool RopUsesPattern(unsigned rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }

// How source pixels become destination pixels between formats.
struct SourceMap {
    enum Kind { Same, MonoToColor, ColorToMono } kind = Same;
    uint32_t zero = 0, one = 0;  // mono to colour: black bits, white bits
    uint32_t background = 0;     // colour to mono: the source's background colour
    uint32_t operator()(uint32_t s) const {
        switch (kind) {
        case MonoToColor: return s ? one : zero;
        case ColorToMono: return s == background ? kWhite : 0;
        default: return s;
        }
    }
};

// `ones` is the destination's white: at a palette depth the bits an index has.
template <typename Map>
void RowOp(unsigned rop3, uint32_t p, const uint32_t* s, uint32_t* d, int n, const Map& map, uint32_t ones) {
    switch (rop3) {
    case 0xCC: for (int i = 0; i < n; ++i) d[i] = map(s[i]); break;
    case 0x33: for (int i = 0; i < n; ++i) d[i] = ~map(s[i]) & ones; break;
    case 0x88: for (int i = 0; i < n; ++i) d[i] &= map(s[i]); break;
    case 0xEE: for (int i = 0; i < n; ++i) d[i] |= map(s[i]); break;
    case 0x66: for (int i = 0; i < n; ++i) d[i] ^= map(s[i]); break;
    default: for (int i = 0; i < n; ++i) d[i] = Rop3(rop3, p, map(s[i]), d[i]) & ones;
    }
}

// Rows through a raster operation or a format change, out of line: its many instances would
// crowd the copies around it.
[[gnu::noinline]] void MappedRows(unsigned rop3, uint32_t pattern, const uint32_t* in, size_t inStride, uint32_t* out,
                                  size_t outStride, int n, int rows, const SourceMap& map, uint32_t ones) {
    for (int y = 0; y < rows; ++y, out += outStride, in += inStride) RowOp(rop3, pattern, in, out, n, map, ones);
}

// Records a copy to the screen (when anyone reads the record) and tells the display what it
// wrote; nothing for copies to bitmaps.
inline void LogScreenBlt(const Target& dt, int x, int y, int w, int h, int xs, int ys, DWORD rop,
                         const IRect& written) {
    if (!dt.screen) return;
    if (ScreenBltsRecorded()) {
        BltRecord rec{x, y, w, h, xs, ys, rop, {}};
        if (!written.Empty())
            rec.written = {static_cast<int16_t>(written.left), static_cast<int16_t>(written.top),
                           static_cast<int16_t>(written.right), static_cast<int16_t>(written.bottom)};
        RecordScreenBlt(rec);
    }
    // A reveal's step: one column or row from a bitmap.
    const bool strip = (w == 1 || h == 1) && RopUsesSource((rop >> 16) & 0xFF);
    NotifyScreen(dt, written, strip ? ScreenWrite::Strip : ScreenWrite::Drawn);
}

// Where a copy reads and writes: destination pixel (x, y) comes from source pixel (x + ox, y + oy);
// `d` is the destination rectangle, already inside the source.
struct CopyPlan {
    IRect d;
    long long ox = 0, oy = 0;
};

inline CopyPlan PlanCopy(const Target& dt, const Target& st, int x, int y, int w, int h, int xs, int ys) {
    CopyPlan plan;
    const long long left = static_cast<long long>(x) + dt.dx, top = static_cast<long long>(y) + dt.dy;
    plan.ox = static_cast<long long>(xs) + st.dx - left;
    plan.oy = static_cast<long long>(ys) + st.dy - top;
    // In 64 bits, clamped once: the same as clamping the rectangle and the source's bounds first.
    const IRect d{ClampCoord(std::max(left, -plan.ox)), ClampCoord(std::max(top, -plan.oy)),
                  ClampCoord(std::min(left + w, st.surface->width - plan.ox)),
                  ClampCoord(std::min(top + h, st.surface->height - plan.oy))};
    plan.d = d.Empty() ? IRect{} : d;
    return plan;
}

// The plain copy between two surfaces, the one a reveal makes thousands of times: rows by
// memcpy, a one-pixel column by a loop, each piece of the clip list once.
inline void CopyPlain(const Target& dt, const Target& st, const CopyPlan& plan, IRect& touched) {
    const size_t outStride = static_cast<size_t>(dt.surface->width);
    const size_t inStride = static_cast<size_t>(st.surface->width);
    for (const IRect& piece : dt.Clip()) {
        IRect i = Intersect(piece, plan.d);
        if (i.Empty()) continue;
        const int n = i.right - i.left;
        uint32_t* out = dt.surface->Row(i.top) + i.left;
        const uint32_t* in = st.surface->Row(static_cast<int>(i.top + plan.oy)) + (i.left + plan.ox);
        if (n == 1)
            for (int y = i.top; y < i.bottom; ++y, out += outStride, in += inStride) *out = *in;
        else
            for (int y = i.top; y < i.bottom; ++y, out += outStride, in += inStride)
                std::memcpy(out, in, sizeof(uint32_t) * n);
        UnionInto(touched, i);
    }
}

// A one-pixel column into the screen, held to be carried out with its neighbours
// (pending_strips.h); false when it must be carried out now.
inline bool HoldColumn(const Target& dt, const Target& st, const CopyPlan& plan, IRect& touched) {
    if (plan.d.right - plan.d.left != 1 || !dt.screen) return false;
    IRect piece;
    if (!HeldClip(dt.Clip(), plan.d, piece)) return false;
    if (piece.Empty()) return true;  // clipped away: nothing to write
    if (!HoldColumnCopy(dt.surface, st.surface, piece, plan.ox, plan.oy)) return false;
    touched = piece;
    return true;
}

// Every other copy: through a raster operation or a format change, or within one surface. False
// when the operation needs a brush and the DC's is null (nothing is drawn).
bool CopyMapped(const Target& dt, const Target& st, const CopyPlan& plan, unsigned rop3, IRect& touched) {
    SourceMap map;
    if (st.mono && !dt.mono) {
        map.kind = SourceMap::MonoToColor;
        map.zero = ResolveColor(*dt.dc, dt.dc->st.textColor, false);
        map.one = ResolveColor(*dt.dc, dt.dc->st.bkColor, false);
    } else if (!st.mono && dt.mono) {
        map.kind = SourceMap::ColorToMono;
        map.background = ResolveColor(*st.dc, st.dc->st.bkColor, false);
    }
    uint32_t pattern = 0;
    if (RopUsesPattern(rop3) && !BrushPixel(dt, dt.dc->st.brush, pattern)) return false;
    const IRect& d = plan.d;
    if (d.Empty()) return true;
    // Copying within one surface reads from a snapshot, so overlapping rectangles come out right.
    std::vector<uint32_t> snapshot;
    const bool same = st.surface == dt.surface;
    const int dw = d.right - d.left;
    if (same) {
        snapshot.resize(static_cast<size_t>(dw) * (d.bottom - d.top));
        for (int y = d.top; y < d.bottom; ++y)
            std::memcpy(&snapshot[static_cast<size_t>(y - d.top) * dw],
                        st.surface->Row(static_cast<int>(y + plan.oy)) + (d.left + plan.ox), sizeof(uint32_t) * dw);
    }
    auto sourceRow = [&](int y, int x) -> const uint32_t* {
        if (same) return &snapshot[static_cast<size_t>(y - d.top) * dw + (x - d.left)];
        return st.surface->Row(static_cast<int>(y + plan.oy)) + (x + plan.ox);
    };
    const size_t outStride = static_cast<size_t>(dt.surface->width);
    const size_t inStride = same ? static_cast<size_t>(dw) : static_cast<size_t>(st.surface->width);
    for (const IRect& piece : dt.Clip()) {
        IRect i = Intersect(piece, d);
        if (i.Empty()) continue;
        MappedRows(rop3, pattern, sourceRow(i.top, i.left), inStride, dt.surface->Row(i.top) + i.left, outStride,
                   i.right - i.left, i.bottom - i.top, map, Ones(dt));
        UnionInto(touched, i);
    }
    return true;
}

// Pattern-only operations on a device rectangle.
BOOL PatternBlt(const Target& t, const IRect& r, unsigned rop3, IRect& touched) {
    uint32_t pattern = 0;
    if (RopUsesPattern(rop3) && !BrushPixel(t, t.dc->st.brush, pattern)) return TRUE;  // null brush
    FillDevice(t, r, pattern, rop3, &touched);
    return TRUE;
}

// Every BitBlt: pattern-only operations, raster operations and format changes through
// CopyMapped, copies within one surface from a snapshot.
[[gnu::noinline]] BOOL GeneralBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int xs, int ys, DWORD rop) {
    const unsigned rop3 = (rop >> 16) & 0xFF;
    Target dt;
    if (!MakeTarget(hdcDest, dt)) return FALSE;
    IRect touched;
    if (!RopUsesSource(rop3)) {
        if (w > 0 && h > 0) PatternBlt(dt, dt.Device(x, y, w, h), rop3, touched);
        LogScreenBlt(dt, x, y, w, h, xs, ys, rop, touched);
        return TRUE;
    }
    Target st;
    if (!MakeTarget(hdcSrc, st, false)) return FALSE;
    if (w > 0 && h > 0) CopyMapped(dt, st, PlanCopy(dt, st, x, y, w, h, xs, ys), rop3, touched);
    LogScreenBlt(dt, x, y, w, h, xs, ys, rop, touched);
    return TRUE;
}

}  // namespace

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

BOOL WINAPI PatBlt(HDC hdc, int nLeftRect, int nTopRect, int nwidth, int nheight, DWORD fdwRop) {
    unsigned rop3 = (fdwRop >> 16) & 0xFF;
    Target t;
    if (RopUsesSource(rop3) || !MakeTarget(hdc, t)) return FALSE;
    long long x = nLeftRect, y = nTopRect, w = nwidth, h = nheight;
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    IRect touched;
    PatternBlt(t, t.Device(x, y, w, h), rop3, touched);
    NotifyScreen(t, touched);
    return TRUE;
}

BOOL WINAPI BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc, int nXSrc, int nYSrc,
                   DWORD dwRop) {
    // A plain copy between two surfaces of one format, as every step of a reveal is, goes the
    // short way; everything else, GeneralBlt's. What a reveal pays beyond its copying is the work
    // between two strips, so this path keeps little.
    const bool copy = ((dwRop >> 16) & 0xFF) == 0xCC;
    Target dt, st;
    if (!copy) return GeneralBlt(hdcDest, nXDest, nYDest, nWidth, nHeight, hdcSrc, nXSrc, nYSrc, dwRop);
    // Held output waits until this copy turns out not to join it.
    if (!MakeTarget(hdcDest, dt, true, false) || !MakeTarget(hdcSrc, st, false, false)) return FALSE;
    if (st.mono != dt.mono || st.surface == dt.surface)
        return GeneralBlt(hdcDest, nXDest, nYDest, nWidth, nHeight, hdcSrc, nXSrc, nYSrc, dwRop);
    IRect touched;
    if (nWidth > 0 && nHeight > 0) {
        const CopyPlan plan = PlanCopy(dt, st, nXDest, nYDest, nWidth, nHeight, nXSrc, nYSrc);
        if (!HoldColumn(dt, st, plan, touched)) {
            Settle(dt.surface);
            Settle(st.surface);
            CopyPlain(dt, st, plan, touched);
        }
    }
    LogScreenBlt(dt, nXDest, nYDest, nWidth, nHeight, nXSrc, nYSrc, dwRop, touched);
    return TRUE;
}

}  // extern "C"
