// BI_RLE8 and BI_RLE4 streams: encoded runs, and after a 0 byte the escapes end of line (0),
// end of bitmap (1), delta (2, dx, dy) and absolute runs (3..255 pixels, padded to 16 bits).
//
// Where the processor has AVX-512, in two steps a row (rle_wide.cpp: the commands into a row of
// colour indices, then the row looked up as the plain 8-bit conversion does). Elsewhere, for
// small pictures, and where the row conversions may not take the permutes (AllowRowPaths,
// WIN16_PLAIN_ROWS), the stream is decoded straight into the destination's rows (DecodeInPlace):
// two passes over a row without wide registers cost more than they save. Either way pixels the
// stream skips are never touched, so memory that is still fresh keeps its zero pages, and what
// falls outside the destination or the band of scans is decoded and dropped.
#include <algorithm>
#include <vector>

#include "dib.h"
#include "draw_target.h"
#include "objects.h"
#include "rle_output.h"
#include "rle_wide.h"
#include "row_converters.h"
#include "stream_store.h"

namespace win16::gdi {

namespace {

// The DIB's pixels [x, x + n) of a row set to a, b, a, b..., those in [t.lo, t.hi) drawn.
inline void Fill2(uint32_t* row, const RleOutput& t, int x, int n, uint32_t a, uint32_t b) {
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

// Without AVX-512, the stream decoded straight into the destination's rows: a run is a fill of
// one pixel (or, in RLE4, of two alternating ones), an absolute run a look-up a pixel. Decodes
// until the stream ends; (x, y) is where it stopped. `kOverrun` only with t.clearSkipped
// and every column inside dst (t.lo == 0, t.hi == the width, t.ox == 0).
template <bool kRle4, bool kOverrun>
void DecodeInPlace(const uint8_t* data, size_t size, const uint32_t* lut, const RleOutput& t, int& x, int& y) {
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
            t.SkippedByDelta(x, y, dx, dy, far, height);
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
    if (hi <= lo) return;  // no column lands inside dst (never so where skipped pixels are cleared)
    RleOutput o{info, first, lines, dst, ox, oy, lo, hi};
    // Only where the picture and its band cover dst exactly, as SetDIBits asks it.
    o.clearSkipped = clearSkipped && first == 0 && lines == static_cast<UINT>(info.height) && ox == 0 && oy == 0 &&
                     info.width == dst.width && info.height == dst.height;
    // Past a few megabytes the bitmap outgrows the caches, as for the plain conversion (dib.cpp).
    const long long pixels = static_cast<long long>(hi - lo) * lines;
    // The row paths' switch (AllowRowPaths, WIN16_PLAIN_ROWS) covers these too: without the
    // permutes the stream is decoded in place, and without streamed stores none are made.
    const unsigned allowed = AllowedRowPaths();
    o.stream = !mono && (allowed & kRowStream) && pixels * 4 >= (4 << 20);
    const bool rle4 = info.compression == BI_RLE4;
    RleStop stop;
    // The registers' tables pay for themselves from a few thousand pixels on.
    if (HaveWideRle() && (allowed & kRowPermute8) && pixels >= 8192) {
        // Columns past those that land in dst are dropped: x stops one past them, so no stream
        // overflows it and the row buffer is no wider than dst needs.
        const int far = hi + 1;
        std::vector<uint8_t> row(static_cast<size_t>(far) + kRleRowSlack);
        stop = DecodeRleWide(rle4, bits, info.sizeImage, lut, o, row.data(), far);
    } else {
        if (o.clearSkipped)
            rle4 ? DecodeInPlace<true, true>(bits, info.sizeImage, lut, o, stop.x, stop.y)
                 : DecodeInPlace<false, true>(bits, info.sizeImage, lut, o, stop.x, stop.y);
        else
            rle4 ? DecodeInPlace<true, false>(bits, info.sizeImage, lut, o, stop.x, stop.y)
                 : DecodeInPlace<false, false>(bits, info.sizeImage, lut, o, stop.x, stop.y);
    }
    if (o.stream) StreamDone();
    o.SkippedFrom(stop.x, stop.y);
}

}  // namespace win16::gdi
