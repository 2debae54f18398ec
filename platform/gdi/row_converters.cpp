// The row converters and their fast paths. Each path is a loop over whole groups of pixels that
// returns how far it got; the plain loop a pixel at a time finishes every row.
#include "row_converters.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "kernel/kernel.h"
#include "stream_store.h"

namespace win16::gdi {

namespace {

using Tables = RowConverter::Tables;

void BuildBytes(int bits, const uint32_t* lut, Tables& t) {
    for (unsigned b = 0; b < 256; ++b) {
        if (bits == 1)
            for (unsigned k = 0; k < 8; ++k) t.pixels1[b][k] = lut[(b >> (7 - k)) & 1];
        else
            t.pixels4[b][0] = lut[b >> 4], t.pixels4[b][1] = lut[b & 15];
    }
}

void Row1(const uint8_t* s, int n, const uint32_t* lut, const Tables& t, uint32_t* d) {
    int i = 0;
    if (t.paths & kRowBytes) {
        const uint8_t* p = s;
        if ((t.paths & kRowStream) && StreamAligned(d))
            for (; i + 8 <= n; i += 8, ++p) Stream4(d + i, t.pixels1[*p]), Stream4(d + i + 4, t.pixels1[*p] + 4);
        for (; i + 8 <= n; i += 8, ++p) std::memcpy(d + i, t.pixels1[*p], sizeof t.pixels1[0]);
    }
    for (; i < n; ++i) d[i] = lut[(s[i >> 3] >> (7 - (i & 7))) & 1];
}
#if defined(__x86_64__)
// Two 16-byte lanes of a and two of b, picked by `pick`. Here and below the full-mask forms:
// GCC 12 warns about the unmasked ones' undefined operand.
template <int pick>
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512i Lanes(__m512i a, __m512i b) {
    return _mm512_maskz_shuffle_i64x2(0xFF, a, b, pick);
}
// Sixty-four pixels from their blue, green and red bytes, interleaved into 0x00RRGGBB: each
// unpack works within 16-byte lanes, so q[k] lane L holds pixels 16L + 4k .. 16L + 4k + 3, and
// the lanes are then put in order.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void Interleave(const __m512i plane[3], __m512i out[4]) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i bgLo = _mm512_unpacklo_epi8(plane[0], plane[1]), bgHi = _mm512_unpackhi_epi8(plane[0], plane[1]);
    const __m512i rLo = _mm512_unpacklo_epi8(plane[2], zero), rHi = _mm512_unpackhi_epi8(plane[2], zero);
    const __m512i q0 = _mm512_unpacklo_epi16(bgLo, rLo), q1 = _mm512_unpackhi_epi16(bgLo, rLo);
    const __m512i q2 = _mm512_unpacklo_epi16(bgHi, rHi), q3 = _mm512_unpackhi_epi16(bgHi, rHi);
    const __m512i a01 = Lanes<0x44>(q0, q1), b01 = Lanes<0x44>(q2, q3);
    const __m512i a23 = Lanes<0xEE>(q0, q1), b23 = Lanes<0xEE>(q2, q3);
    out[0] = Lanes<0x88>(a01, b01), out[1] = Lanes<0xDD>(a01, b01);
    out[2] = Lanes<0x88>(a23, b23), out[3] = Lanes<0xDD>(a23, b23);
}
// The same, stored at `d`, which must be 64-byte aligned when streaming.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void StorePlanes(const __m512i plane[3], bool stream,
                                                                                uint32_t* d) {
    __m512i out[4];
    Interleave(plane, out);
    for (int k = 0; k < 4; ++k) {
        if (stream)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(d + 16 * k), out[k]);
        else
            _mm512_storeu_si512(d + 16 * k, out[k]);
    }
}

// A colour table's blue, green and red bytes (SplitPlanes) in four registers each.
struct PermuteTable {
    __m512i bytes[3][4];
    [[gnu::target("avx512f"), gnu::always_inline]] explicit PermuteTable(const uint8_t (&planes)[3][256]) {
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 4; ++k) bytes[c][k] = _mm512_load_si512(planes[c] + 64 * k);
    }
    // The blue, green and red bytes of 64 indices.
    [[gnu::target("avx512f,avx512bw,avx512vbmi"), gnu::always_inline]] inline void Look(__m512i index,
                                                                                       __m512i plane[3]) const {
        const __mmask64 upper = _mm512_movepi8_mask(index);  // indices 128..255
        for (int c = 0; c < 3; ++c)
            plane[c] = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(bytes[c][0], index, bytes[c][1]),
                                              _mm512_permutex2var_epi8(bytes[c][2], index, bytes[c][3]));
    }
};

// Sixty-four pixels at a time where the processor permutes bytes across a 64-byte register
// (AVX-512 VBMI): each of blue, green and red is a look-up in 256 bytes held in four registers.
// A look-up a pixel from memory bounds the plain loop at about a cycle a pixel, more than
// storing the pixels costs. Returns the pixels done.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] int Row8Permuted(const uint8_t* s, int n, const Tables& t,
                                                                 bool stream, uint32_t* d) {
    const PermuteTable table(t.planes);
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        __m512i plane[3];
        table.Look(_mm512_loadu_si512(s + i), plane);
        StorePlanes(plane, stream, d + i);
    }
    return i;
}

// The same for 4 bits a pixel (AVX-512 BW): 32 bytes give 64 indices, high nibble first, and a
// 16-byte shuffle in each lane looks them up. `s` holds the first pixel in its high nibble.
[[gnu::target("avx512f,avx512bw")]] int Row4Shuffled(const uint8_t* s, int n, const Tables& t, bool stream,
                                                      uint32_t* d) {
    __m512i table[3];
    for (int c = 0; c < 3; ++c)
        table[c] = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.planes[c])));
    const __m512i low = _mm512_set1_epi16(0x000F);
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i bytes = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i / 2)));
        // Each byte 0xHL as the two indices H, L in memory order.
        const __m512i index =
            _mm512_or_si512(_mm512_srli_epi16(bytes, 4), _mm512_slli_epi16(_mm512_and_si512(bytes, low), 8));
        const __m512i plane[3] = {_mm512_shuffle_epi8(table[0], index), _mm512_shuffle_epi8(table[1], index),
                                  _mm512_shuffle_epi8(table[2], index)};
        StorePlanes(plane, stream, d + i);
    }
    return i;
}
const bool kHaveWideShuffles = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") != 0;
}();
const bool kHavePermutes = kHaveWideShuffles && __builtin_cpu_supports("avx512vbmi");
inline bool Aligned64(const uint32_t* d) { return (reinterpret_cast<uintptr_t>(d) & 63) == 0; }
#endif

void Row4(const uint8_t* s, int n, const uint32_t* lut, const Tables& t, uint32_t* d) {
    const bool stream = t.paths & kRowStream;
    int i = 0;  // stays even until the last pixel: s + i / 2 holds pixel i in its high nibble
#if defined(__x86_64__)
    if (t.paths & kRowShuffle4) {
        // Pairs up to where streaming may start (never, when no even pixel lies there).
        for (; stream && i + 2 <= n && !Aligned64(d + i); i += 2)
            d[i] = lut[s[i / 2] >> 4], d[i + 1] = lut[s[i / 2] & 15];
        i += Row4Shuffled(s + i / 2, n - i, t, stream && Aligned64(d + i), d + i);
    }
#endif
    if (t.paths & kRowBytes) {
        const uint8_t* p = s + i / 2;
        if (stream && StreamAligned(d + i))
            for (; i + 4 <= n; i += 4, p += 2) Stream2x2(d + i, t.pixels4[p[0]], t.pixels4[p[1]]);
        for (; i + 2 <= n; i += 2, ++p) std::memcpy(d + i, t.pixels4[*p], sizeof t.pixels4[0]);
    }
    for (; i < n; ++i) {
        const uint8_t b = s[i >> 1];
        d[i] = lut[(i & 1) ? b & 15 : b >> 4];
    }
}
void Row8(const uint8_t* s, int n, const uint32_t* lut, const Tables& t, uint32_t* d) {
    const bool stream = t.paths & kRowStream;
    int i = 0;
#if defined(__x86_64__)
    if (t.paths & kRowPermute8) {
        if (stream)
            for (; i < n && !Aligned64(d + i); ++i) d[i] = lut[s[i]];
        i += Row8Permuted(s + i, n - i, t, stream, d + i);
    }
#endif
    if (stream) {
        for (; i < n && !StreamAligned(d + i); ++i) d[i] = lut[s[i]];
        for (; i + 4 <= n; i += 4) Stream4(d + i, lut[s[i]], lut[s[i + 1]], lut[s[i + 2]], lut[s[i + 3]]);
    }
    for (; i < n; ++i) d[i] = lut[s[i]];
}
// Blue, green, red in memory are 0x00RRGGBB read as a little-endian word: four pixels are three
// words, split and joined.
inline uint32_t Pixel24(const uint8_t* s) { return (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0]; }

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels from 48 bytes by byte shuffles, where the processor has them (nearly every one
// since 2006): the arithmetic of the word splitting, not memory, bounds the plain version.
[[gnu::target("ssse3")]] int Row24Shuffled(const uint8_t*& s, int n, bool stream, uint32_t* d) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    for (; i + 16 <= n; i += 16, s += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i p[4] = {_mm_shuffle_epi8(a, spread), _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread),
                              _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread),
                              _mm_shuffle_epi8(_mm_srli_si128(c, 4), spread)};
        for (int k = 0; k < 4; ++k) {
            auto* out = reinterpret_cast<__m128i*>(d + i + 4 * k);
            if (stream)
                _mm_stream_si128(out, p[k]);
            else
                _mm_storeu_si128(out, p[k]);
        }
    }
    return i;
}
const bool kHaveShuffles = [] {
    __builtin_cpu_init();  // static initialisers may run before the compiler's own
    return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

void Row24(const uint8_t* s, int n, const uint32_t*, const Tables& t, uint32_t* d) {
    const bool stream = t.paths & kRowStream;
    int i = 0;
    if (stream)
        for (; i < n && !StreamAligned(d + i); ++i, s += 3) d[i] = Pixel24(s);
#if defined(__x86_64__) || defined(__i386__)
    if (t.paths & kRowShuffle24) i += Row24Shuffled(s, n - i, stream, d + i);
#endif
    if (t.paths & kRowWords) {
        for (; i + 4 <= n; i += 4, s += 12) {
            uint32_t w[3];
            std::memcpy(w, s, sizeof w);
            uint32_t p0 = w[0] & 0xFFFFFF, p1 = (w[0] >> 24) | ((w[1] & 0xFFFF) << 8);
            uint32_t p2 = (w[1] >> 16) | ((w[2] & 0xFF) << 16), p3 = w[2] >> 8;
            if (stream)
                Stream4(d + i, p0, p1, p2, p3);
            else
                d[i] = p0, d[i + 1] = p1, d[i + 2] = p2, d[i + 3] = p3;
        }
    }
    for (; i < n; ++i, s += 3) d[i] = Pixel24(s);
}

using Convert = void (*)(const uint8_t* src, int count, const uint32_t* lut, const Tables& t, uint32_t* dst);
struct ConverterEntry {
    int bits;
    Convert convert;
};
constexpr ConverterEntry kConverters[] = {{1, Row1}, {4, Row4}, {8, Row8}, {24, Row24}};

Convert ConverterFor(int bits) {
    for (const ConverterEntry& e : kConverters)
        if (e.bits == bits) return e.convert;
    return nullptr;
}

}  // namespace

bool ConvertsBitCount(int bits) { return ConverterFor(bits) != nullptr; }

unsigned ProcessorRowPaths() {
    unsigned paths = kRowBytes | kRowWords | kRowStream;
#if defined(__x86_64__) || defined(__i386__)
    if (kHaveShuffles) paths |= kRowShuffle24;
#endif
#if defined(__x86_64__)
    if (kHaveWideShuffles) paths |= kRowShuffle4;
    if (kHavePermutes) paths |= kRowPermute8;
#endif
    return paths;
}

namespace {
// Read from the settings at the first conversion, which may come from several threads at once
// (the importer's); tests change it between conversions.
std::atomic<unsigned>& Allowed() {
    static std::atomic<unsigned> allowed{kernel::Settings().plainRows ? 0u : ProcessorRowPaths()};
    return allowed;
}
}  // namespace

unsigned AllowedRowPaths() { return Allowed().load(std::memory_order_relaxed); }

void AllowRowPaths(unsigned paths) { Allowed().store(paths & ProcessorRowPaths(), std::memory_order_relaxed); }

const char* RowPathName(unsigned path) {
    switch (path) {
    case kRowBytes: return "bytes";
    case kRowWords: return "words";
    case kRowStream: return "stream";
    case kRowShuffle24: return "shuffle24";
    case kRowShuffle4: return "shuffle4";
    case kRowPermute8: return "permute8";
    default: return "?";
    }
}

void SplitPlanes(const uint32_t* lut, uint8_t (&planes)[3][256]) {
    for (unsigned i = 0; i < 256; ++i)
        for (unsigned c = 0; c < 3; ++c) planes[c][i] = static_cast<uint8_t>(lut[i] >> (8 * c));
}

#if defined(__x86_64__)
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void PermuteIndices8(const uint8_t* s, int n,
                                                                     const uint8_t (&planes)[3][256],
                                                                     const uint32_t* lut, bool stream, uint32_t* d) {
    const PermuteTable table(planes);
    int i = 0;
    if (stream)
        for (; i < n && !Aligned64(d + i); ++i) d[i] = lut[s[i]];
    __m512i plane[3];
    for (; i + 64 <= n; i += 64) {
        table.Look(_mm512_loadu_si512(s + i), plane);
        StorePlanes(plane, stream, d + i);
    }
    if (i < n) {  // the last few: the indices past them are the caller's
        table.Look(_mm512_loadu_si512(s + i), plane);
        __m512i px[4];
        Interleave(plane, px);
        int k = 0;
        if (stream)  // whole lines still past the caches: a plain store would read the line in
            for (; k < 4 && i + 16 * k + 16 <= n; ++k)
                _mm512_stream_si512(reinterpret_cast<__m512i*>(d + i + 16 * k), px[k]);
        for (; k < 4 && i + 16 * k < n; ++k) {
            const int left = n - i - 16 * k;
            const auto mask = static_cast<__mmask16>(left >= 16 ? 0xFFFF : (1u << left) - 1);
            _mm512_mask_storeu_epi32(d + i + 16 * k, mask, px[k]);
        }
    }
}
#endif

RowConverter::RowConverter(int bits, const uint32_t* lut, long long pixels, bool mayStream)
    : convert_(ConverterFor(bits)), lut_(lut) {
    const unsigned allowed = AllowedRowPaths();
    unsigned paths = 0;
    // The tables pay for themselves from a few thousand pixels on.
    if (pixels >= 8192) {
        if (bits == 1 || bits == 4) paths |= kRowBytes;
        if (bits == 4) paths |= kRowShuffle4;
        if (bits == 8) paths |= kRowPermute8;
    }
    if (bits == 24) paths |= kRowWords | kRowShuffle24;
    // Past a few megabytes the bitmap outgrows the caches: its lines are not worth reading in.
    if (mayStream && pixels * 4 >= (4 << 20)) paths |= kRowStream;
    tables_.paths = paths & allowed;
    if (tables_.paths & kRowBytes) BuildBytes(bits, lut, tables_);
    if (tables_.paths & (kRowShuffle4 | kRowPermute8)) SplitPlanes(lut, tables_.planes);
}

RowConverter::~RowConverter() {
    if (tables_.paths & kRowStream) StreamDone();
}

}  // namespace win16::gdi
