// Lists of disjoint rectangles: one algebra for GDI's clip lists (IRect, device pixels) and
// USER's visible regions (RECT, screen coordinates). Any rectangle type with left, top, right and
// bottom works; the pieces are built with the type's own brace initialiser.
#pragma once

#include <algorithm>
#include <vector>

namespace win16::rects {

template <class R>
bool IsEmpty(const R& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The common part of a and b; an empty R{} when they do not meet.
template <class R>
R Intersection(const R& a, const R& b) {
    R r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? R{} : r;
}

// Up to four pieces of `a` outside `cut`: the band above, the band below, then left and right.
template <class R>
void SubtractInto(const R& a, const R& cut, std::vector<R>& out) {
    R i = Intersection(a, cut);
    if (IsEmpty(i)) {
        out.push_back(a);
        return;
    }
    if (a.top < i.top) out.push_back(R{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out.push_back(R{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out.push_back(R{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out.push_back(R{i.right, i.top, a.right, i.bottom});
}

// The pieces of `list` outside `cut`.
template <class R>
std::vector<R> Subtract(const std::vector<R>& list, const R& cut) {
    std::vector<R> out;
    for (const R& piece : list) SubtractInto(piece, cut, out);
    return out;
}

// The pieces of `list` inside `with`.
template <class R>
std::vector<R> IntersectAll(const std::vector<R>& list, const R& with) {
    std::vector<R> out;
    for (const R& piece : list) {
        R i = Intersection(piece, with);
        if (!IsEmpty(i)) out.push_back(i);
    }
    return out;
}

// Disjoint pieces covering the union of `rects`.
template <class R>
std::vector<R> MakeDisjoint(const std::vector<R>& rects) {
    std::vector<R> out;
    for (const R& r : rects) {
        if (IsEmpty(r)) continue;
        std::vector<R> fresh{r};
        for (const R& have : out) fresh = Subtract(fresh, have);
        out.insert(out.end(), fresh.begin(), fresh.end());
    }
    return out;
}

}  // namespace win16::rects
