// BI_RLE8 and BI_RLE4 streams: encoded runs, and after a 0 byte the escapes end of line (0),
// end of bitmap (1), delta (2, dx, dy) and absolute runs (3..255 pixels, padded to 16 bits).
//
// Where the processor has AVX-512, in two steps a row, so that each is what memory and the
// processor do fastest. First the row's commands write colour indices, a byte a pixel, into a
// row buffer wider than the picture by a command's length: a run or an absolute run is written
// whole, in wide stores that may pass its end, with no clipping a pixel and no look-up. Then the
// stretches of the row that its commands drew are looked up and stored in the destination, cut
// to it once, as the plain conversion converts a row of 8-bit indices (past the caches for
// pictures larger than them). Elsewhere, for small pictures, and where the row conversions may
// not take the permutes (AllowRowPaths, WIN16_PLAIN_ROWS), the stream is decoded straight into
// the destination's rows (DecodeInPlace): two passes over a row without wide registers cost more
// than they save. Either way pixels the stream skips are never touched, so memory that is
// still fresh keeps its zero pages, and what falls outside the destination or the band of scans
// is decoded and dropped.
#include <algorithm>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "dib.h"
#include "draw_target.h"
#include "objects.h"
#include "row_converters.h"
#include "stream_store.h"

namespace win16::gdi {

namespace {

// Row buffer room past the last column a command can start at (x stops one past the columns
// drawn): a command is at most 255 pixels, written in groups of up to 64, and the look-up reads
// 64 indices at a time.
constexpr int kSlack = 256 + 64;

// Where the decoded rows go: the destination's rows for the stream's rows, the columns that land
// inside it, and what is cleared of what the stream skips.
struct RleOutput {
    const DibInfo& info;
    UINT first, lines;
    Surface& dst;
    int ox, oy;
    int lo, hi;  // the DIB's columns that land inside dst
    // What the stream skips is cleared: the picture covers dst exactly, and dst is reused memory
    // that nothing cleared ahead (objects.h, the lazy clear).
    bool clearSkipped = false;
    bool stream = false;  // rows stored past the caches

    // Clears the stream's row `r` from column `from` up to `to` (cut to the width).
    void Skipped(int r, int from, int to) const {
        if (!clearSkipped || r < 0 || r >= info.height) return;
        to = std::min(to, info.width);
        if (from < to) std::fill(dst.Row(info.height - 1 - r) + from, dst.Row(info.height - 1 - r) + to, 0u);
    }
    // What a delta from (x, y) by (dx, dy) jumps over, with `far` the stream's right edge and
    // `height` its rows.
    void SkippedByDelta(int x, int y, int dx, int dy, int far, int height) const {
        if (!clearSkipped) return;
        if (dy) {
            Skipped(y, x, far);
            for (int r = y + 1; r < std::min(y + dy, height); ++r) Skipped(r, 0, far);
            Skipped(y + dy, 0, x + dx);
        } else {
            Skipped(y, x, x + dx);
        }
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

    // The decoded columns [from, to) of a row, from the row buffer to `out` (a Row()).
    template <typename Pixels>
    void Drawn(const Pixels& pixels, uint32_t* out, const typename Pixels::Cell* decoded, int from, int to) const {
        from = std::max(from, lo), to = std::min(to, hi);
        if (out && from < to) pixels.Convert(decoded + from, to - from, stream, out + (ox + from));
    }
};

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

struct Stop {
    int x, y;
};

// Decodes until the stream ends, each row into `row` (far + kSlack cells); returns
// where it stopped. (The position is kept in locals: the byte stores into the row may alias
// anything that memory holds.)
template <bool kRle4, typename Pixels>
[[gnu::always_inline]] inline Stop Decode(const uint8_t* data, size_t size, const Pixels& pixels, const RleOutput& o,
                                          typename Pixels::Cell* row, int far) {
    const int height = o.info.height;
    int x = 0, y = 0;
    int from = 0;  // where the row's stretch of drawn pixels began
    uint32_t* out = o.Row(0);
    size_t pos = 0;
    while (pos + 2 <= size) {
        const unsigned count = data[pos], value = data[pos + 1];
        if (count) {  // an encoded run: the next command's place does not wait for this one's bytes
            pixels.template Run<kRle4>(row + x, count, value);
            x = std::min(x + static_cast<int>(count), far);
            pos += 2;
            continue;
        }
        if (value >= 3) {  // an absolute run
            const size_t bytes = kRle4 ? (value + 1u) / 2 : value;
            if (pos + 2 + bytes > size) break;  // cut short: not drawn
            pixels.template Absolute<kRle4>(row + x, value, data + pos + 2, data + size);
            x = std::min(x + static_cast<int>(value), far);
            pos += 2 + ((bytes + 1) & ~size_t{1});
            continue;
        }
        pos += 2;
        if (value == 1) break;  // end of bitmap
        if (value == 0) {       // end of line
            o.Drawn(pixels, out, row, from, x);
            o.Skipped(y, x, far);
            x = 0, from = 0;
            out = o.Row(++y);
            if (y >= height) break;
            continue;
        }
        // Delta: right and up.
        if (pos + 2 > size) break;
        const int dx = data[pos], dy = data[pos + 1];
        pos += 2;
        o.Drawn(pixels, out, row, from, x);
        o.SkippedByDelta(x, y, dx, dy, far, height);
        if (dy) out = o.Row(y += dy);
        x = from = std::min(x + dx, far);
        if (y >= height) break;
    }
    o.Drawn(pixels, out, row, from, x);
    return {x, y};
}

#if defined(__x86_64__)
#define RLE_WIDE gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")

// The two steps in AVX-512 registers: a command is one store of 64 indices for every 64 of its
// pixels (RLE4's nibbles spread to bytes on the way), and the look-up is the plain 8-bit
// conversion's byte permutes (row_converters.h, PermuteIndices8), through the colour table split
// into its blue, green and red bytes once per picture, which RLE4's indices 0..15 go through as
// well. Here the full-mask forms of the intrinsics: GCC 12 warns about the unmasked ones'
// undefined operand.
struct WidePixels {
    using Cell = uint8_t;
    const uint32_t* lut;
    alignas(64) uint8_t planes[3][256];
    explicit WidePixels(const uint32_t* l) : lut(l) { SplitPlanes(lut, planes); }
    // Sixty-four indices from the 64 (RLE4: 32) bytes `b`, high nibble first.
    template <bool kRle4>
    [[RLE_WIDE, gnu::always_inline]] static inline __m512i Indices(__m512i b) {
        if constexpr (kRle4) {
            const __m512i w = _mm512_maskz_cvtepu8_epi16(~__mmask32{0}, _mm512_maskz_extracti64x4_epi64(0xF, b, 0));
            return _mm512_or_si512(_mm512_maskz_srli_epi16(~__mmask32{0}, w, 4),
                                   _mm512_maskz_slli_epi16(~__mmask32{0}, _mm512_and_si512(w, _mm512_set1_epi16(15)), 8));
        } else {
            return b;
        }
    }
    template <bool kRle4>
    [[RLE_WIDE]] inline void Run(uint8_t* d, unsigned count, unsigned value) const {
        const __m512i v = Indices<kRle4>(_mm512_set1_epi8(static_cast<char>(value)));
        for (unsigned i = 0; i < count; i += 64) _mm512_storeu_si512(d + i, v);
    }
    // The bytes are read 64 (RLE4: 32) at a time, whole where the stream has them: what lies past
    // the absolute run lands past its end in the row, where the row's next command or nothing
    // that is drawn goes.
    template <bool kRle4>
    [[RLE_WIDE]] inline void Absolute(uint8_t* d, unsigned count, const uint8_t* in, const uint8_t* end) const {
        constexpr unsigned kBytes = kRle4 ? 32 : 64;  // bytes of 64 pixels
        if (end - in >= 256) {
            for (unsigned i = 0, b = 0; i < count; i += 64, b += kBytes)
                _mm512_storeu_si512(d + i, Indices<kRle4>(_mm512_loadu_si512(in + b)));
            return;
        }
        // Near the stream's end, only its own bytes.
        const unsigned bytes = kRle4 ? (count + 1) / 2 : count;
        for (unsigned i = 0, b = 0; i < count; i += 64, b += kBytes)
            _mm512_storeu_si512(d + i, Indices<kRle4>(_mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, std::min(bytes - b, kBytes)), in + b)));
    }
    // The row buffer holds the indices read past `n` (kSlack).
    void Convert(const uint8_t* s, int n, bool stream, uint32_t* d) const { PermuteIndices8(s, n, planes, lut, stream, d); }
};

template <bool kRle4>
[[RLE_WIDE, gnu::flatten]] Stop DecodeWide(const uint8_t* data, size_t size, const uint32_t* lut, const RleOutput& o,
                                           uint8_t* row, int far) {
    const WidePixels pixels(lut);
    return Decode<kRle4>(data, size, pixels, o, row, far);
}

const bool kHaveWide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
}();
#endif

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
    Stop stop;
#if defined(__x86_64__)
    // The registers' tables pay for themselves from a few thousand pixels on.
    if (kHaveWide && (allowed & kRowPermute8) && pixels >= 8192) {
        // Columns past those that land in dst are dropped: x stops one past them, so no stream
        // overflows it and the row buffer is no wider than dst needs.
        const int far = hi + 1;
        std::vector<uint8_t> row(static_cast<size_t>(far) + kSlack);
        stop = rle4 ? DecodeWide<true>(bits, info.sizeImage, lut, o, row.data(), far)
                    : DecodeWide<false>(bits, info.sizeImage, lut, o, row.data(), far);
    } else
#endif
    {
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
