// The run-length decoder in AVX-512 registers, in two steps a row, so that each is what memory
// and the processor do fastest. First the row's commands write colour indices, a byte a pixel,
// into a row buffer wider than the picture by a command's length: a run or an absolute run is
// written whole, in wide stores that may pass its end, with no clipping a pixel and no look-up.
// Then the stretches of the row that its commands drew are looked up and stored in the
// destination, cut to it once, as the plain conversion converts a row of 8-bit indices (past the
// caches for pictures larger than them).
//
// A command costs more than its pixels: a dithered stream mixes short runs and short absolute
// runs at random, so a branch on each command's kind is a guess the predictor loses half the
// time. So short runs go in batches: from a command on, every command before the first count of
// 0 (an escape or an absolute run) or above kShortRun is a short run, which one compare of the
// stream's next 16 bytes finds, and a batch stores kBatch of them at their prefix-summed columns
// whatever their number, one 16-byte store each, then takes the absolute run or the long run
// that ended it on the same path. The stores past the batch's runs land past its end, where the
// row's later commands or nothing that is drawn go, as the wide stores of every command do.
#include "rle_wide.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "row_converters.h"

namespace win16::gdi {

#if defined(__x86_64__)
namespace {

#define RLE_WIDE gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")

constexpr unsigned kShortRun = 16;  // pixels: one 16-byte store
constexpr int kBatch = 8;           // short runs a batch stores: its commands' 16 bytes
// Stream bytes a batch may read from its first command on: its commands, then an absolute run
// read whole (its 2 bytes and up to 256) from the batch's last command.
constexpr size_t kBatchRoom = 2 * kBatch + 2 + 256;

// An RLE4 run's byte 0xHL as the indices H, L in memory order.
constexpr std::array<uint16_t, 256> kSpread = [] {
    std::array<uint16_t, 256> s{};
    for (unsigned v = 0; v < 256; ++v) s[v] = static_cast<uint16_t>((v >> 4) | (v & 15) << 8);
    return s;
}();

// A command is one store of 64 indices for every 64 of its pixels (RLE4's nibbles spread to bytes
// on the way), and the look-up is the plain 8-bit conversion's byte permutes (row_converters.h,
// PermuteIndices8), through the colour table split into its blue, green and red bytes once per
// picture, which RLE4's indices 0..15 go through as well. Here the full-mask forms of the
// intrinsics: GCC 12 warns about the unmasked ones' undefined operand.
struct WidePixels {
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
    [[RLE_WIDE, gnu::always_inline]] inline void Run(uint8_t* d, unsigned count, unsigned value) const {
        const __m512i v = Indices<kRle4>(_mm512_set1_epi8(static_cast<char>(value)));
        for (unsigned i = 0; i < count; i += 64) _mm512_storeu_si512(d + i, v);
    }
    // A run of up to kShortRun pixels, its byte at `value`.
    template <bool kRle4>
    [[RLE_WIDE, gnu::always_inline]] static inline void ShortRun(uint8_t* d, const uint8_t* value) {
        if constexpr (kRle4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_set1_epi16(static_cast<short>(kSpread[*value])));
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_set1_epi8(static_cast<char>(*value)));
    }
    // The bytes are read 64 (RLE4: 32) at a time, whole where the stream has them: what lies past
    // the absolute run lands past its end in the row, where the row's next command or nothing
    // that is drawn goes. AbsoluteWhole: the stream holds 256 bytes from `in` on.
    template <bool kRle4>
    [[RLE_WIDE, gnu::always_inline]] inline void AbsoluteWhole(uint8_t* d, unsigned count, const uint8_t* in) const {
        constexpr unsigned kBytes = kRle4 ? 32 : 64;  // bytes of 64 pixels
        for (unsigned i = 0, b = 0; i < count; i += 64, b += kBytes)
            _mm512_storeu_si512(d + i, Indices<kRle4>(_mm512_loadu_si512(in + b)));
    }
    template <bool kRle4>
    [[RLE_WIDE, gnu::always_inline]] inline void Absolute(uint8_t* d, unsigned count, const uint8_t* in, const uint8_t* end) const {
        if (end - in >= 256) return AbsoluteWhole<kRle4>(d, count, in);
        // Near the stream's end, only its own bytes.
        constexpr unsigned kBytes = kRle4 ? 32 : 64;
        const unsigned bytes = kRle4 ? (count + 1) / 2 : count;
        for (unsigned i = 0, b = 0; i < count; i += 64, b += kBytes)
            _mm512_storeu_si512(d + i, Indices<kRle4>(_mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, std::min(bytes - b, kBytes)), in + b)));
    }
    // Bit 2k set where the k-th command from `c` on is not a short run (its count 0 or above
    // kShortRun), for the first eight.
    [[RLE_WIDE, gnu::always_inline]] static inline uint32_t NotShortRuns(const uint8_t* c) {
        const __m128i counts = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)), _mm_set1_epi8(1));
        return _mm_cmpge_epu8_mask(counts, _mm_set1_epi8(static_cast<char>(kShortRun))) & 0x5555u;
    }
    // The sum of the counts of the first n (up to 8) commands from `c` on.
    [[RLE_WIDE, gnu::always_inline]] static inline int Counts(const uint8_t* c, unsigned n) {
        const __m128i counts = _mm_maskz_mov_epi8(static_cast<__mmask16>(_bzhi_u32(0x5555, 2 * n)),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
    // The row buffer holds the indices read past `n` (kRleRowSlack).
    void Convert(const uint8_t* s, int n, bool stream, uint32_t* d) const { PermuteIndices8(s, n, planes, lut, stream, d); }
};

// Decodes until the stream ends; returns where it stopped. (The position is kept in locals: the
// byte stores into the row may alias anything that memory holds.)
template <bool kRle4>
[[RLE_WIDE, gnu::flatten]] RleStop Decode(const uint8_t* data, size_t size, const uint32_t* lut, const RleOutput& o,
                                          uint8_t* row, int far) {
    const WidePixels pixels(lut);
    const int height = o.info.height;
    int x = 0, y = 0;
    int from = 0;  // where the row's stretch of drawn pixels began
    uint32_t* out = o.Row(0);
    size_t pos = 0;
    while (pos + 2 <= size) {
        while (pos + kBatchRoom <= size) {  // batches, each with the command that ends it
            const uint8_t* c = data + pos;
            const unsigned n = static_cast<unsigned>(std::countr_zero(pixels.NotShortRuns(c) | 1u << (2 * kBatch))) / 2;
            // The stores past the runs' columns need no cut: the row buffer holds kBatch - 1 long
            // runs past far.
            unsigned at = static_cast<unsigned>(x);
            for (int k = 0; k < kBatch; ++k) {
                pixels.ShortRun<kRle4>(row + at, c + 2 * k + 1);
                at += c[2 * k];
            }
            x = std::min(x + pixels.Counts(c, n), far);
            pos += 2 * n;
            if (n == kBatch) continue;
            const unsigned count = data[pos], value = data[pos + 1];
            if (count) {  // a long run
                pixels.Run<kRle4>(row + x, count, value);
                x = std::min(x + static_cast<int>(count), far);
                pos += 2;
                continue;
            }
            if (value < 3) break;  // an escape: below
            pixels.AbsoluteWhole<kRle4>(row + x, value, data + pos + 2);
            x = std::min(x + static_cast<int>(value), far);
            const size_t bytes = kRle4 ? (value + 1u) / 2 : value;
            pos += 2 + ((bytes + 1) & ~size_t{1});
        }
        if (pos + 2 > size) break;
        const unsigned count = data[pos], value = data[pos + 1];
        if (count) {  // an encoded run: the next command's place does not wait for this one's bytes
            pixels.Run<kRle4>(row + x, count, value);
            x = std::min(x + static_cast<int>(count), far);
            pos += 2;
            continue;
        }
        if (value >= 3) {  // an absolute run
            const size_t bytes = kRle4 ? (value + 1u) / 2 : value;
            if (pos + 2 + bytes > size) break;  // cut short: not drawn
            pixels.Absolute<kRle4>(row + x, value, data + pos + 2, data + size);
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

}  // namespace

bool HaveWideRle() {
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
               __builtin_cpu_supports("bmi2");
    }();
    return have;
}

RleStop DecodeRleWide(bool rle4, const uint8_t* data, size_t size, const uint32_t* lut, const RleOutput& o,
                      uint8_t* row, int far) {
    return rle4 ? Decode<true>(data, size, lut, o, row, far) : Decode<false>(data, size, lut, o, row, far);
}

#else
bool HaveWideRle() { return false; }
RleStop DecodeRleWide(bool, const uint8_t*, size_t, const uint32_t*, const RleOutput&, uint8_t*, int) { return {0, 0}; }
#endif

}  // namespace win16::gdi
