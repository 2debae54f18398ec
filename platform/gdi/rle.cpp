// BI_RLE8 and BI_RLE4 streams: encoded runs, and after a 0 byte the escapes end of line (0),
// end of bitmap (1), delta (2, dx, dy) and absolute runs (3..255 pixels, padded to 16 bits).
//
// Decoded straight into the destination rows: a run is a fill of one pixel (or, in RLE4, of two
// alternating ones), an absolute run a look-up per pixel, and pixels the stream skips are never
// touched. What falls outside the destination or the band of scans is decoded and dropped.
#include <algorithm>

#include "dib.h"
#include "draw_target.h"

namespace win16::gdi {

namespace {

struct RleTarget {
    const DibInfo& info;
    UINT first, lines;
    Surface& dst;
    int ox, oy;
    int lo, hi;  // the DIB's columns that land inside dst
    // What the stream skips is cleared: the picture covers dst exactly, and dst is reused memory
    // that nothing cleared ahead (objects.h, the lazy clear).
    bool clearSkipped = false;

    // Clears the stream's row `r` from column `from` up to `to` (cut to the width).
    void Skipped(int r, int from, int to) const {
        if (!clearSkipped || r < 0 || r >= info.height) return;
        to = std::min(to, info.width);
        if (from < to) std::fill(dst.Row(info.height - 1 - r) + from, dst.Row(info.height - 1 - r) + to, 0u);
    }
    // Everything from (x, y) on: the rest of row y and every row after it.
    void SkippedFrom(int x, int y) const {
        if (!clearSkipped) return;
        Skipped(y, x, info.width);
        for (int r = std::max(y + 1, 0); r < info.height; ++r) Skipped(r, 0, info.width);
    }

    // The destination row of the stream's row `r` (counted from the bottom); null when that row
    // is not drawn. The DIB's column x lands on its pixel ox + x.
    uint32_t* Row(int r) const {
        if (r < 0 || static_cast<UINT>(r) >= lines) return nullptr;
        long long scan = static_cast<long long>(first) + r;
        long long y = oy + (info.height - 1 - scan);
        if (scan >= info.height || y < 0 || y >= dst.height) return nullptr;
        return dst.Row(static_cast<int>(y));
    }
};

// The DIB's pixels [x, x + n) of a row set to a, b, a, b..., those in [t.lo, t.hi) drawn.
inline void Fill2(uint32_t* row, const RleTarget& t, int x, int n, uint32_t a, uint32_t b) {
    const int from = std::max(x, t.lo), to = std::min(x + n, t.hi);
    if (from >= to) return;
    uint32_t* out = row + (t.ox + from);
    const int m = to - from;
    if (a == b) {
        std::fill(out, out + m, a);
        return;
    }
    int i = 0;
    if ((from - x) & 1) out[i++] = b;
    for (; i + 1 < m; i += 2) out[i] = a, out[i + 1] = b;
    if (i < m) out[i] = a;
}

// Short runs as sixteen pixels, for a target that clears what the stream skips: every pixel of
// the row from the stream's position on is written again later, by a run or by the clearing
// of what is skipped, so the pixels written past a short run's end are put right before anyone
// reads them. A fixed count of stores is cheaper than a loop whose length the branch predictor
// must guess (a dithered picture's runs are a few pixels each).
constexpr int kShortRun = 16;

// Decodes until the stream ends; (x, y) is where it stopped. `kOverrun` only with t.clearSkipped
// and every column inside dst (t.lo == 0, t.hi == the width, t.ox == 0).
template <bool kRle4, bool kOverrun>
void Decode(const uint8_t* data, size_t size, const uint32_t* lut, const RleTarget& t, int& x, int& y) {
    const int height = t.info.height;
    // Columns past the width are dropped; x stops growing there, so no stream overflows it.
    const int far = t.info.width + 1;
    x = 0, y = 0;
    uint32_t* out = t.Row(0);
    size_t pos = 0;
    while (pos + 2 <= size && y < height) {
        const uint8_t count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count) {
            if (kOverrun && out && count <= kShortRun && x + kShortRun <= t.info.width) {
                uint32_t* o = out + x;
                const uint32_t a = kRle4 ? lut[value >> 4] : lut[value], b = kRle4 ? lut[value & 15] : a;
                for (int i = 0; i < kShortRun; i += 2) o[i] = a, o[i + 1] = b;
            } else if (out) {
                if constexpr (kRle4)
                    Fill2(out, t, x, count, lut[value >> 4], lut[value & 15]);
                else
                    Fill2(out, t, x, count, lut[value], lut[value]);
            }
            x = std::min(x + count, far);
            continue;
        }
        switch (value) {
        case 0:  // end of line
            t.Skipped(y, x, far);
            x = 0;
            out = t.Row(++y);
            break;
        case 1:  // end of bitmap
            return;
        case 2: {  // delta: right and up
            if (pos + 2 > size) return;
            const int dx = data[pos], dy = data[pos + 1];
            pos += 2;
            if (t.clearSkipped) {
                if (dy) {
                    t.Skipped(y, x, far);
                    for (int r = y + 1; r < std::min(y + dy, height); ++r) t.Skipped(r, 0, far);
                    t.Skipped(y + dy, 0, x + dx);
                } else {
                    t.Skipped(y, x, x + dx);
                }
            }
            if (dy) out = t.Row(y += dy);
            x = std::min(x + dx, far);
            break;
        }
        default: {  // absolute run of `value` pixels
            const size_t bytes = kRle4 ? (value + 1u) / 2 : value;
            if (pos + bytes > size) return;
            if (kOverrun && out && value <= kShortRun && x + kShortRun <= t.info.width &&
                pos + (kRle4 ? kShortRun / 2 : kShortRun) <= size) {
                const uint8_t* in = data + pos;  // the bytes read past the run are still the stream's
                uint32_t* o = out + x;
                for (int k = 0; k < kShortRun; ++k) {
                    if constexpr (kRle4)
                        o[k] = lut[(k & 1) ? in[k / 2] & 15 : in[k / 2] >> 4];
                    else
                        o[k] = lut[in[k]];
                }
            } else if (out) {
                const uint8_t* in = data + pos;
                const int from = std::max(x, t.lo), to = std::min(x + static_cast<int>(value), t.hi);
                for (int i = from; i < to; ++i) {
                    const int k = i - x;
                    if constexpr (kRle4)
                        out[t.ox + i] = lut[(k & 1) ? in[k / 2] & 15 : in[k / 2] >> 4];
                    else
                        out[t.ox + i] = lut[in[k]];
                }
            }
            x = std::min(x + static_cast<int>(value), far);
            pos += (bytes + 1) & ~size_t{1};
            break;
        }
        }
    }
}

}  // namespace

void ConvertRle(const DibInfo& info, const uint8_t* bits, UINT first, UINT lines, const uint32_t* lut, bool mono,
                Surface& dst, int ox, int oy, bool clearSkipped) {
    uint32_t monoLut[256];
    if (mono) {
        for (int i = 0; i < 256; ++i) monoLut[i] = ToMono(lut[i]);
        lut = monoLut;
    }
    const int lo = static_cast<int>(std::max<long long>(0, -static_cast<long long>(ox)));
    const int hi = static_cast<int>(std::min<long long>(info.width, static_cast<long long>(dst.width) - ox));
    RleTarget target{info, first, lines, dst, ox, oy, lo, std::max(hi, lo)};
    // Only where the picture and its band cover dst exactly, as SetDIBits asks it.
    target.clearSkipped = clearSkipped && first == 0 && lines == static_cast<UINT>(info.height) && ox == 0 &&
                          oy == 0 && info.width == dst.width && info.height == dst.height;
    int x = 0, y = 0;
    if (info.compression == BI_RLE4)
        target.clearSkipped ? Decode<true, true>(bits, info.sizeImage, lut, target, x, y)
                            : Decode<true, false>(bits, info.sizeImage, lut, target, x, y);
    else
        target.clearSkipped ? Decode<false, true>(bits, info.sizeImage, lut, target, x, y)
                            : Decode<false, false>(bits, info.sizeImage, lut, target, x, y);
    target.SkippedFrom(x, y);
}

}  // namespace win16::gdi
