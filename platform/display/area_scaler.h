// The screen made smaller by area averaging: each pixel of the smaller picture is the mean of the
// screen pixels under it, each weighted by how much of it lies under, as a photo is shrunk. A
// preview pane then shows whole pictures and readable banners, where sampling every third pixel
// would show a picture's noise and tear the banner's letters.
#pragma once

#include <cstdint>
#include <vector>

#include "display.h"

namespace win16::display {

class AreaScaler {
public:
    // Maps a screen of `from` onto `width` x `height` pixels, each no larger than the screen's.
    void Resize(Size from, int width, int height);

    // The pixels of the smaller picture that show some of `changed` (screen pixels).
    Rect Covering(const Rect& changed) const;

    // Writes pixels [left, right) of row y of the smaller picture from `screen` into `out`.
    void Row(const Framebuffer& screen, int y, int left, int right, uint32_t* out) const;

private:
    // Along one axis: the screen pixels each output pixel averages, and their weights, which add
    // up to the screen's length for every output pixel.
    struct Axis {
        int from = 1, to = 1;
        std::vector<int> first;       // per output pixel: its first screen pixel
        std::vector<int> start;       // per output pixel: its first entry in weight
        std::vector<uint32_t> weight; // per output pixel, per screen pixel under it
        void Resize(int screenLength, int length);
        int Count(int i) const { return start[static_cast<size_t>(i) + 1] - start[static_cast<size_t>(i)]; }
    };

    Axis x_, y_;
};

}  // namespace win16::display
