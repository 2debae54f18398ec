// Rectangles in device pixels and lists of them (clip lists), with coordinates clamped so that
// sums never overflow. Private to gdi/.
#pragma once

#include <algorithm>
#include <vector>

namespace win16::gdi {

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

}  // namespace win16::gdi
