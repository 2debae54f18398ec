#include "damage.h"

#include <algorithm>

namespace win16::display {

namespace {

long long Area(const Rect& r) { return r.Empty() ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top); }

Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Rect Intersection(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Pixels the union of two rectangles covers that neither does.
long long Waste(const Rect& a, const Rect& b) {
    return Area(Union(a, b)) - Area(a) - Area(b) + Area(Intersection(a, b));
}

}  // namespace

void Damage::Add(const Rect& changed, const Size& bounds) {
    Rect r = Intersection(changed, {0, 0, bounds.width, bounds.height});
    if (r.Empty()) return;
    // Merge while the result covers nothing new: strips side by side, a change inside another.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (Waste(rects_[i], r) > 0) continue;
            r = Union(rects_[i], r);
            rects_.erase(rects_.begin() + static_cast<ptrdiff_t>(i));
            merged = true;
            break;
        }
    }
    rects_.push_back(r);
    while (rects_.size() > std::max<size_t>(most_, 1)) {
        size_t bestI = 0, bestJ = 1;
        long long best = -1;
        for (size_t i = 0; i < rects_.size(); ++i)
            for (size_t j = i + 1; j < rects_.size(); ++j)
                if (long long w = Waste(rects_[i], rects_[j]); best < 0 || w < best) best = w, bestI = i, bestJ = j;
        rects_[bestI] = Union(rects_[bestI], rects_[bestJ]);
        rects_.erase(rects_.begin() + static_cast<ptrdiff_t>(bestJ));
    }
}

}  // namespace win16::display
