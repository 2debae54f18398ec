// The colours of the screens of 1994 as documented, written out independently of the platform's
// own tables, and the nearest-colour rule the tests hold the platform to.
#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

namespace win16::test {

// The 20 static colours of Windows 3.1, entries 0-9 and 246-255, and the 16 of the VGA driver
// in its order.
constexpr uint32_t kStatic[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                  0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
                                  0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                               0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

inline long Distance(uint32_t a, uint32_t b) {
    long dr = long(a >> 16 & 255) - long(b >> 16 & 255), dg = long(a >> 8 & 255) - long(b >> 8 & 255),
         db = long(a & 255) - long(b & 255);
    return dr * dr + dg * dg + db * db;
}

// The first of `colours` nearest to c.
inline uint32_t NearestOf(const std::vector<uint32_t>& colours, uint32_t c) {
    uint32_t best = colours[0];
    for (uint32_t x : colours)
        if (Distance(x, c) < Distance(best, c)) best = x;
    return best;
}

}  // namespace win16::test
