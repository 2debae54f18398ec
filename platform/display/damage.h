// What changed on the screen since the last present: a few rectangles, each change merged into
// one it touches or overlaps, so a reveal's strips between two presents make one rectangle (or
// two, for a reveal from both edges). When more would be kept, the two whose union wastes the
// fewest pixels are merged.
#pragma once

#include <vector>

#include "display.h"

namespace win16::display {

class Damage {
public:
    explicit Damage(size_t most = 8) : most_(most) {}

    // Adds a change, clipped to `bounds`.
    void Add(const Rect& changed, const Size& bounds);
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    const std::vector<Rect>& Rects() const { return rects_; }

private:
    std::vector<Rect> rects_;
    size_t most_;
};

}  // namespace win16::display
