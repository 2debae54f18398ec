// Where the screen lies in a window of another size: the largest size of the screen's shape that
// fits, centred between black bars. The presenter draws through it and the pointer is read
// through it, so a window pixel and the screen pixel it shows always agree.
#pragma once

#include <algorithm>

#include "display.h"

namespace win16::display {

struct Letterbox {
    Size screen;
    int ox = 0, oy = 0;          // the screen's corner in the window
    int width = 1, height = 1;   // the screen's size in the window

    static Letterbox Fit(Size screen, int windowWidth, int windowHeight) {
        Letterbox box;
        box.screen = {std::max(screen.width, 1), std::max(screen.height, 1)};
        const long long w = box.screen.width, h = box.screen.height;
        if (windowWidth <= 0 || windowHeight <= 0) {
            box.width = box.screen.width;
            box.height = box.screen.height;
            return box;
        }
        if (static_cast<long long>(windowWidth) * h <= static_cast<long long>(windowHeight) * w) {
            box.width = windowWidth;
            box.height = static_cast<int>(h * windowWidth / w);
        } else {
            box.height = windowHeight;
            box.width = static_cast<int>(w * windowHeight / h);
        }
        box.width = std::max(box.width, 1);
        box.height = std::max(box.height, 1);
        box.ox = (windowWidth - box.width) / 2;
        box.oy = (windowHeight - box.height) / 2;
        return box;
    }

    // The part `view` of the screen, pixel for pixel, in a window of the view's size.
    static Letterbox Shown(Size screen, const Rect& view) {
        Letterbox box;
        box.screen = {std::max(screen.width, 1), std::max(screen.height, 1)};
        box.width = box.screen.width;
        box.height = box.screen.height;
        box.ox = -view.left;
        box.oy = -view.top;
        return box;
    }

    bool Identity() const { return width == screen.width && height == screen.height; }

    // The screen pixel that window pixel x (or y) shows; outside the screen's place, the nearest
    // edge.
    int ScreenX(int x) const { return Down(x - ox, screen.width, width); }
    int ScreenY(int y) const { return Down(y - oy, screen.height, height); }

    // A window pixel in the middle of those that show screen pixel x (or y).
    int WindowX(int x) const { return ox + Middle(x, width, screen.width); }
    int WindowY(int y) const { return oy + Middle(y, height, screen.height); }

private:
    static int Down(int inside, int to, int from) {
        if (inside <= 0) return 0;
        return std::min(static_cast<int>(static_cast<long long>(inside) * to / from), to - 1);
    }
    static int Middle(int at, int to, int from) {
        long long first = (static_cast<long long>(at) * to + from - 1) / from;
        long long end = (static_cast<long long>(at + 1) * to + from - 1) / from;
        return static_cast<int>(std::max(first, (first + end - 1) / 2));
    }
};

}  // namespace win16::display
