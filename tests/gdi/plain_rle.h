// A reference for the run-length decoders' tests: the stream decoded the plainest way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace win16::test {

// A plain decoding of a run-length stream, pixel by pixel: the colour index of every pixel
// (bottom row first), -1 where the stream draws nothing.
inline std::vector<int> PlainRle(const std::vector<uint8_t>& d, bool rle4, int w, int h) {
    std::vector<int> out(static_cast<size_t>(w) * h, -1);
    auto put = [&](int x, int y, int index) {
        if (x < w && y < h) out[static_cast<size_t>(y) * w + x] = index;
    };
    size_t p = 0;
    int x = 0, y = 0;
    while (p + 2 <= d.size() && y < h) {
        const int count = d[p], value = d[p + 1];
        p += 2;
        if (count) {
            for (int i = 0; i < count; ++i) put(x + i, y, rle4 ? ((i & 1) ? value & 15 : value >> 4) : value);
            x = std::min(x + count, w + 1);
        } else if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (p + 2 > d.size()) break;
            x = std::min(x + d[p], w + 1), y += d[p + 1];
            p += 2;
        } else {
            const size_t bytes = rle4 ? (value + 1) / 2 : value;
            if (p + bytes > d.size()) break;
            for (int i = 0; i < value; ++i) put(x + i, y, rle4 ? ((i & 1) ? d[p + i / 2] & 15 : d[p + i / 2] >> 4) : d[p + i]);
            x = std::min(x + value, w + 1);
            p += (bytes + 1) & ~size_t{1};
        }
    }
    return out;
}

}  // namespace win16::test
