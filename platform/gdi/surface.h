// Pixels: the screen and every bitmap are surfaces of 32-bit 0x00RRGGBB values, top row first.
#pragma once

#include <cstdint>

#include "pixel_allocator.h"

namespace win16::gdi {

struct Surface {
    int width = 0;
    int height = 0;
    PixelVector pixels;

    Surface() = default;
    Surface(int w, int h, uint32_t fill = 0, size_t lead = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill, PixelAllocator<uint32_t>(lead)) {}
    // The screen's pixels, placed apart from every bitmap's (pixel_allocator.h).
    static Surface Screen(int w, int h, uint32_t fill = 0) { return Surface(w, h, fill, kScreenLead); }
    // The screen's pixels in memory another owns (`w` * `h` pixels, rows back to back).
    static Surface LentScreen(int w, int h, uint32_t* lent) {
        Surface s;
        s.width = w;
        s.height = h;
        const size_t n = static_cast<size_t>(w) * h;
        s.pixels = PixelVector(n, 0u, PixelAllocator<uint32_t>(lent, n));
        return s;
    }
    bool Lent() const { return pixels.get_allocator().LentMemory() != nullptr; }
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
};

}  // namespace win16::gdi
