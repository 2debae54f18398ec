// Rectangle lists: the clip of a DC is a list of disjoint rectangles in device pixels.
#include <algorithm>

#include "gdi_state.h"

namespace win16::gdi {

IRect Bounds(const RectList& list) {
    IRect b;
    for (const IRect& r : list) UnionInto(b, r);
    return b;
}

RectList IntersectList(const RectList& list, const IRect& r) {
    RectList out;
    for (const IRect& piece : list) {
        IRect i = Intersect(piece, r);
        if (!i.Empty()) out.push_back(i);
    }
    return out;
}

// Up to four pieces of `a` outside `cut`: the band above, the band below, then left and right.
static void Subtract(const IRect& a, const IRect& cut, RectList& out) {
    IRect i = Intersect(a, cut);
    if (i.Empty()) {
        out.push_back(a);
        return;
    }
    if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
}

RectList SubtractList(const RectList& list, const IRect& r) {
    RectList out;
    for (const IRect& piece : list) Subtract(piece, r, out);
    return out;
}

RectList MakeDisjoint(const std::vector<IRect>& rects) {
    RectList out;
    for (const IRect& r : rects) {
        if (r.Empty()) continue;
        RectList fresh{r};
        for (const IRect& have : out) fresh = SubtractList(fresh, have);
        out.insert(out.end(), fresh.begin(), fresh.end());
    }
    return out;
}

}  // namespace win16::gdi
