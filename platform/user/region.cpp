// Rectangle lists: the visible regions of windows are unions of disjoint rectangles, in the
// rectangle-list algebra GDI's clip lists use too (gdi/rect_list.h).
#include <algorithm>

#include "gdi/rect_list.h"
#include "user/state.h"

namespace win16::user {

bool Empty(const RECT& r) { return rects::IsEmpty(r); }

bool Intersect(RECT& out, const RECT& a, const RECT& b) {
    out = rects::Intersection(a, b);
    return !Empty(out);
}

RECT Offset(RECT r, int dx, int dy) {
    r.left = static_cast<int16_t>(r.left + dx);
    r.right = static_cast<int16_t>(r.right + dx);
    r.top = static_cast<int16_t>(r.top + dy);
    r.bottom = static_cast<int16_t>(r.bottom + dy);
    return r;
}

RECT Bounds(const RECT& a, const RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

std::vector<RECT> SubtractRect(const std::vector<RECT>& from, const RECT& cut) { return rects::Subtract(from, cut); }

std::vector<RECT> IntersectRegion(const std::vector<RECT>& from, const RECT& with) {
    return rects::IntersectAll(from, with);
}

}  // namespace win16::user
