#include "area_scaler.h"

#include <algorithm>

namespace win16::display {

// Output pixel i covers screen [i * from / to, (i + 1) * from / to). Measured in units of
// 1 / to of a screen pixel it is [i * from, (i + 1) * from), and screen pixel j is
// [j * to, (j + 1) * to): the weights are the overlaps, whole numbers adding up to `from`.
void AreaScaler::Axis::Resize(int screenLength, int length) {
    from = std::max(screenLength, 1);
    to = std::clamp(length, 1, from);
    first.assign(static_cast<size_t>(to), 0);
    start.assign(static_cast<size_t>(to) + 1, 0);
    weight.clear();
    const long long f = from, t = to;
    for (int i = 0; i < to; ++i) {
        const long long lo = i * f, hi = (i + 1) * f;
        const int j0 = static_cast<int>(lo / t), j1 = static_cast<int>((hi + t - 1) / t);
        first[static_cast<size_t>(i)] = j0;
        start[static_cast<size_t>(i)] = static_cast<int>(weight.size());
        for (int j = j0; j < j1; ++j)
            weight.push_back(static_cast<uint32_t>(std::min(hi, (j + 1) * t) - std::max(lo, j * t)));
    }
    start[static_cast<size_t>(to)] = static_cast<int>(weight.size());
}

void AreaScaler::Resize(Size from, int width, int height) {
    x_.Resize(from.width, width);
    y_.Resize(from.height, height);
}

Rect AreaScaler::Covering(const Rect& changed) const {
    auto span = [](const Axis& a, int lo, int hi, int& outLo, int& outHi) {
        const long long f = a.from, t = a.to;
        lo = std::clamp(lo, 0, a.from);
        hi = std::clamp(hi, lo, a.from);
        // Output pixels i with (i + 1) * from > lo * to and i * from < hi * to.
        outLo = static_cast<int>(lo * t / f);
        outHi = static_cast<int>(std::min<long long>((hi * t + f - 1) / f, t));
        if (hi == lo) outHi = outLo;
    };
    Rect r;
    span(x_, changed.left, changed.right, r.left, r.right);
    span(y_, changed.top, changed.bottom, r.top, r.bottom);
    return r;
}

void AreaScaler::Row(const Framebuffer& screen, int y, int left, int right, uint32_t* out) const {
    const int rows = y_.Count(y);
    const int row0 = y_.first[static_cast<size_t>(y)];
    const uint32_t* wy = y_.weight.data() + y_.start[static_cast<size_t>(y)];
    const uint64_t total = static_cast<uint64_t>(x_.from) * static_cast<uint64_t>(y_.from);
    for (int x = left; x < right; ++x) {
        const int columns = x_.Count(x);
        const int column0 = x_.first[static_cast<size_t>(x)];
        const uint32_t* wx = x_.weight.data() + x_.start[static_cast<size_t>(x)];
        uint64_t r = 0, g = 0, b = 0;
        for (int j = 0; j < rows; ++j) {
            const uint32_t* src = screen.Row(row0 + j) + column0;
            uint64_t rr = 0, gg = 0, bb = 0;
            for (int i = 0; i < columns; ++i) {
                // On a palette screen the pixels are indices into the hardware palette.
                const uint32_t p = screen.colors ? screen.colors[src[i] & 0xFF] : src[i], w = wx[i];
                rr += ((p >> 16) & 0xFF) * w;
                gg += ((p >> 8) & 0xFF) * w;
                bb += (p & 0xFF) * w;
            }
            r += rr * wy[j];
            g += gg * wy[j];
            b += bb * wy[j];
        }
        const uint64_t half = total / 2;
        out[x - left] = static_cast<uint32_t>(((r + half) / total) << 16 | ((g + half) / total) << 8 | ((b + half) / total));
    }
}

}  // namespace win16::display
