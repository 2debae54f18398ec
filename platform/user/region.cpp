// Rectangle lists: the visible regions of windows are unions of disjoint rectangles.
#include <algorithm>

#include "user/state.h"

namespace win16::user {

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

bool Intersect(RECT& out, const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (Empty(r)) {
        out = RECT{};
        return false;
    }
    out = r;
    return true;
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

// Each rectangle minus `cut` leaves up to four bands: above, below, left and right of it.
std::vector<RECT> SubtractRect(const std::vector<RECT>& from, const RECT& cut) {
    std::vector<RECT> out;
    for (const RECT& r : from) {
        RECT i;
        if (!Intersect(i, r, cut)) {
            out.push_back(r);
            continue;
        }
        if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    return out;
}

std::vector<RECT> IntersectRegion(const std::vector<RECT>& from, const RECT& with) {
    std::vector<RECT> out;
    for (const RECT& r : from) {
        RECT i;
        if (Intersect(i, r, with)) out.push_back(i);
    }
    return out;
}

}  // namespace win16::user
