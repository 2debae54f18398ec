// Clip lists: the clip of a DC is a list of disjoint rectangles in device pixels, worked out with
// the rectangle-list algebra USER uses too (rect_list.h).
#include "device_rect.h"
#include "rect_list.h"

namespace win16::gdi {

IRect Bounds(const RectList& list) {
    IRect b;
    for (const IRect& r : list) UnionInto(b, r);
    return b;
}

RectList IntersectList(const RectList& list, const IRect& r) { return rects::IntersectAll(list, r); }

RectList SubtractList(const RectList& list, const IRect& r) { return rects::Subtract(list, r); }

RectList MakeDisjoint(const std::vector<IRect>& rects) { return rects::MakeDisjoint(rects); }

}  // namespace win16::gdi
