// SetDIBits, CreateDIBitmap and SetDIBitsToDevice: packed DIBs of 1, 4, 8 and 24 bits a pixel,
// bottom-up or top-down, with RGB colour tables or palette indices, converted row by row by a
// converter picked once for the bit count.
#include "dib.h"
#include "kernel/little_endian.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "device_rect.h"
#include "draw_target.h"
#include "objects.h"
#include "palette.h"
#include "stream_store.h"

namespace win16::gdi {

namespace {

// For pictures of 1 and 4 bits a pixel, every source byte's pixels worked out once per call:
// a row then costs one copy of 8 (or 2) pixels a byte instead of a shift and a look-up a pixel.
// For 8 bits a pixel on processors with byte permutes across 64 bytes (below), the look-up
// table split into its blue, green and red bytes.
struct ByteTables {
    bool ready = false;
    bool stream = false;  // a conversion large enough to store past the caches (stream_store.h)
    bool planesReady = false;
    uint32_t pixels1[256][8];
    uint32_t pixels4[256][2];
    alignas(64) uint8_t planes[3][256];
    void Build(int bits, const uint32_t* lut) {
        for (unsigned b = 0; b < 256; ++b) {
            if (bits == 1)
                for (unsigned k = 0; k < 8; ++k) pixels1[b][k] = lut[(b >> (7 - k)) & 1];
            else
                pixels4[b][0] = lut[b >> 4], pixels4[b][1] = lut[b & 15];
        }
        ready = true;
    }
    void BuildPlanes(const uint32_t* lut) {
        for (unsigned i = 0; i < 256; ++i)
            for (unsigned c = 0; c < 3; ++c) planes[c][i] = static_cast<uint8_t>(lut[i] >> (8 * c));
        planesReady = true;
    }
};

using RowConverter = void (*)(const uint8_t* src, int x0, int count, const uint32_t* lut, const ByteTables& t,
                              uint32_t* dst);

void Row1(const uint8_t* s, int x0, int n, const uint32_t* lut, const ByteTables& t, uint32_t* d) {
    int i = 0;
    if (t.ready) {
        for (; i < n && ((x0 + i) & 7); ++i) {
            unsigned x = static_cast<unsigned>(x0 + i);
            d[i] = lut[(s[x >> 3] >> (7 - (x & 7))) & 1];
        }
        const uint8_t* p = s + ((x0 + i) >> 3);
        if (t.stream && StreamAligned(d + i))
            for (; i + 8 <= n; i += 8, ++p) Stream4(d + i, t.pixels1[*p]), Stream4(d + i + 4, t.pixels1[*p] + 4);
        for (; i + 8 <= n; i += 8, ++p) std::memcpy(d + i, t.pixels1[*p], sizeof t.pixels1[0]);
    }
    for (; i < n; ++i) {
        unsigned x = static_cast<unsigned>(x0 + i);
        d[i] = lut[(s[x >> 3] >> (7 - (x & 7))) & 1];
    }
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
// the lanes are then put in order. `d` must be 64-byte aligned when streaming.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void StorePlanes(const __m512i plane[3], bool stream,
                                                                                uint32_t* d) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i bgLo = _mm512_unpacklo_epi8(plane[0], plane[1]), bgHi = _mm512_unpackhi_epi8(plane[0], plane[1]);
    const __m512i rLo = _mm512_unpacklo_epi8(plane[2], zero), rHi = _mm512_unpackhi_epi8(plane[2], zero);
    const __m512i q0 = _mm512_unpacklo_epi16(bgLo, rLo), q1 = _mm512_unpackhi_epi16(bgLo, rLo);
    const __m512i q2 = _mm512_unpacklo_epi16(bgHi, rHi), q3 = _mm512_unpackhi_epi16(bgHi, rHi);
    const __m512i a01 = Lanes<0x44>(q0, q1), b01 = Lanes<0x44>(q2, q3);
    const __m512i a23 = Lanes<0xEE>(q0, q1), b23 = Lanes<0xEE>(q2, q3);
    const __m512i out[4] = {Lanes<0x88>(a01, b01), Lanes<0xDD>(a01, b01), Lanes<0x88>(a23, b23),
                            Lanes<0xDD>(a23, b23)};
    for (int k = 0; k < 4; ++k) {
        if (stream)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(d + 16 * k), out[k]);
        else
            _mm512_storeu_si512(d + 16 * k, out[k]);
    }
}

// Sixty-four pixels at a time where the processor permutes bytes across a 64-byte register
// (AVX-512 VBMI): each of blue, green and red is a look-up in 256 bytes held in four registers.
// A look-up a pixel from memory bounds the plain loop at about a cycle a pixel, more than
// storing the pixels costs. Returns the pixels done.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] int Row8Permuted(const uint8_t* s, int n, const ByteTables& t,
                                                                 bool stream, uint32_t* d) {
    __m512i table[3][4];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k) table[c][k] = _mm512_load_si512(t.planes[c] + 64 * k);
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i index = _mm512_loadu_si512(s + i);
        const __mmask64 upper = _mm512_movepi8_mask(index);  // indices 128..255
        __m512i plane[3];
        for (int c = 0; c < 3; ++c)
            plane[c] = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(table[c][0], index, table[c][1]),
                                              _mm512_permutex2var_epi8(table[c][2], index, table[c][3]));
        StorePlanes(plane, stream, d + i);
    }
    return i;
}

// The same for 4 bits a pixel (AVX-512 BW): 32 bytes give 64 indices, high nibble first, and a
// 16-byte shuffle in each lane looks them up. `s` holds the first pixel in its high nibble.
[[gnu::target("avx512f,avx512bw")]] int Row4Shuffled(const uint8_t* s, int n, const ByteTables& t, bool stream,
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

void Row4(const uint8_t* s, int x0, int n, const uint32_t* lut, const ByteTables& t, uint32_t* d) {
    int i = 0;
    if (t.ready) {
        if (n > 0 && ((x0 + i) & 1)) {
            d[0] = lut[s[static_cast<unsigned>(x0) >> 1] & 15];
            i = 1;
        }
        const uint8_t* p = s + ((x0 + i) >> 1);
#if defined(__x86_64__)
        if (t.planesReady) {
            // Pairs up to where streaming may start (never, when no even pixel lies there).
            for (; t.stream && i + 2 <= n && !Aligned64(d + i); i += 2, ++p)
                std::memcpy(d + i, t.pixels4[*p], sizeof t.pixels4[0]);
            const int done = Row4Shuffled(p, n - i, t, t.stream && Aligned64(d + i), d + i);
            i += done, p += done / 2;
        }
#endif
        if (t.stream && StreamAligned(d + i))
            for (; i + 4 <= n; i += 4, p += 2) Stream2x2(d + i, t.pixels4[p[0]], t.pixels4[p[1]]);
        for (; i + 2 <= n; i += 2, ++p) std::memcpy(d + i, t.pixels4[*p], sizeof t.pixels4[0]);
    }
    for (; i < n; ++i) {
        unsigned x = static_cast<unsigned>(x0 + i);
        uint8_t b = s[x >> 1];
        d[i] = lut[(x & 1) ? b & 15 : b >> 4];
    }
}
void Row8(const uint8_t* s, int x0, int n, const uint32_t* lut, const ByteTables& t, uint32_t* d) {
    s += x0;
    int i = 0;
#if defined(__x86_64__)
    if (t.planesReady) {
        if (t.stream)
            for (; i < n && !Aligned64(d + i); ++i) d[i] = lut[s[i]];
        i += Row8Permuted(s + i, n - i, t, t.stream, d + i);
    }
#endif
    if (t.stream) {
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

void Row24(const uint8_t* s, int x0, int n, const uint32_t*, const ByteTables& t, uint32_t* d) {
    s += static_cast<size_t>(x0) * 3;
    int i = 0;
    if (t.stream)
        for (; i < n && !StreamAligned(d + i); ++i, s += 3) d[i] = Pixel24(s);
#if defined(__x86_64__) || defined(__i386__)
    if (kHaveShuffles) i += Row24Shuffled(s, n - i, t.stream, d + i);
#endif
    for (; i + 4 <= n; i += 4, s += 12) {
        uint32_t w[3];
        std::memcpy(w, s, sizeof w);
        uint32_t p0 = w[0] & 0xFFFFFF, p1 = (w[0] >> 24) | ((w[1] & 0xFFFF) << 8);
        uint32_t p2 = (w[1] >> 16) | ((w[2] & 0xFF) << 16), p3 = w[2] >> 8;
        if (t.stream)
            Stream4(d + i, p0, p1, p2, p3);
        else
            d[i] = p0, d[i + 1] = p1, d[i + 2] = p2, d[i + 3] = p3;
    }
    for (; i < n; ++i, s += 3) d[i] = Pixel24(s);
}

struct ConverterEntry {
    int bits;
    RowConverter convert;
};
constexpr ConverterEntry kConverters[] = {{1, Row1}, {4, Row4}, {8, Row8}, {24, Row24}};

RowConverter ConverterFor(int bits) {
    for (const ConverterEntry& e : kConverters)
        if (e.bits == bits) return e.convert;
    return nullptr;
}

}  // namespace

bool ParseDib(const void* bmi, DibInfo& info) {
    if (!bmi) return false;
    const auto* p = static_cast<const uint8_t*>(bmi);
    DWORD size = ReadAt<DWORD>(p);
    info = DibInfo{};
    DWORD clrUsed = 0;
    if (size == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER h = ReadAt<BITMAPCOREHEADER>(p);
        info.core = true;
        info.width = h.bcWidth;
        info.height = h.bcHeight;
        info.bitCount = h.bcBitCount;
        if (h.bcPlanes != 1) return false;
    } else if (size >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER h = ReadAt<BITMAPINFOHEADER>(p);
        if (h.biHeight == INT32_MIN || h.biPlanes != 1) return false;
        info.width = h.biWidth;
        info.topDown = h.biHeight < 0;
        info.height = info.topDown ? -h.biHeight : h.biHeight;
        info.bitCount = h.biBitCount;
        info.compression = h.biCompression;
        info.sizeImage = h.biSizeImage;
        clrUsed = h.biClrUsed;
    } else {
        return false;
    }
    if (info.width <= 0 || info.height <= 0 || !ConverterFor(info.bitCount)) return false;
    if (info.compression == BI_RLE8 && (info.bitCount != 8 || info.topDown)) return false;
    if (info.compression == BI_RLE4 && (info.bitCount != 4 || info.topDown)) return false;
    if (info.compression != BI_RGB && info.compression != BI_RLE8 && info.compression != BI_RLE4) return false;
    info.headerSize = size;
    info.stride = (static_cast<size_t>(info.width) * info.bitCount + 31) / 32 * 4;
    info.colors = p + size;
    if (info.bitCount <= 8) {
        int full = 1 << info.bitCount;
        info.colorCount = clrUsed ? static_cast<int>(std::min<DWORD>(clrUsed, full)) : full;
    }
    return true;
}

size_t ColorTableBytes(const DibInfo& info, UINT use) {
    if (use == DIB_PAL_COLORS) return static_cast<size_t>(info.colorCount) * 2;
    return static_cast<size_t>(info.colorCount) * (info.core ? 3 : 4);
}

void BuildLut(const DibInfo& info, UINT use, const PaletteObj& palette, bool mono, uint32_t lut[256]) {
    std::fill(lut, lut + 256, 0u);  // indices beyond the table are black
    for (int i = 0; i < info.colorCount; ++i) {
        uint32_t pixel = 0;
        if (use == DIB_PAL_COLORS) {
            WORD index = ReadAt<WORD>(info.colors + 2 * i);
            if (index < palette.entries.size()) {
                const PALETTEENTRY& e = palette.entries[index];
                pixel = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
            }
        } else {
            const uint8_t* q = info.colors + i * (info.core ? 3 : 4);
            pixel = (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
        }
        lut[i] = mono ? ToMono(pixel) : pixel;
    }
}

void DeviceLut(const DibInfo& info, UINT use, const PaletteObj& palette, uint32_t lut[256]) {
    if (use == DIB_PAL_COLORS) {
        for (int i = 0; i < info.colorCount; ++i) lut[i] = EntryPixel(palette, ReadAt<WORD>(info.colors + 2 * i));
        return;
    }
    ColorMatch match(palette);
    for (int i = 0; i < info.colorCount; ++i) lut[i] = match(lut[i]);
}

void ConvertRows(const DibInfo& info, const uint8_t* bits, UINT first, UINT lines, const uint32_t* lut, bool mono,
                 Surface& dst, int ox, int oy) {
    RowConverter convert = ConverterFor(info.bitCount);
    // Columns of the DIB that land inside dst.
    long long c0 = std::max<long long>(0, -static_cast<long long>(ox));
    long long c1 = std::min<long long>(info.width, static_cast<long long>(dst.width) - ox);
    if (c1 <= c0) return;
    // The byte tables pay for themselves from a few thousand pixels on.
    ByteTables tables;
    const long long pixels = static_cast<long long>(lines) * (c1 - c0);
    if ((info.bitCount == 1 || info.bitCount == 4) && pixels >= 8192) tables.Build(info.bitCount, lut);
#if defined(__x86_64__)
    if (pixels >= 8192 && ((info.bitCount == 8 && kHavePermutes) || (info.bitCount == 4 && kHaveWideShuffles)))
        tables.BuildPlanes(lut);
#endif
    // Past a few megabytes the bitmap outgrows the caches: its lines are not worth reading in.
    tables.stream = !mono && pixels * 4 >= (4 << 20);
    for (UINT k = 0; k < lines; ++k) {
        long long scan = static_cast<long long>(first) + k;
        long long row = info.topDown ? scan : info.height - 1 - scan;
        long long y = oy + row;
        if (y < 0 || y >= dst.height) continue;
        uint32_t* out = dst.Row(static_cast<int>(y)) + (ox + c0);
        convert(bits + info.stride * k, static_cast<int>(c0), static_cast<int>(c1 - c0), lut, tables, out);
        if (mono && info.bitCount == 24)
            for (long long i = 0; i < c1 - c0; ++i) out[i] = ToMono(out[i]);
    }
    if (tables.stream) StreamDone();
}

void MatchRows(const DibInfo& info, UINT first, UINT lines, Surface& dst, int ox, int oy, ColorMatch& match) {
    const long long c0 = std::max<long long>(0, -static_cast<long long>(ox));
    const long long c1 = std::min<long long>(info.width, static_cast<long long>(dst.width) - ox);
    if (c1 <= c0) return;
    for (UINT k = 0; k < lines; ++k) {
        const long long scan = static_cast<long long>(first) + k;
        const long long y = oy + (info.topDown ? scan : info.height - 1 - scan);
        if (y < 0 || y >= dst.height) continue;
        match.Row(dst.Row(static_cast<int>(y)) + (ox + c0), static_cast<size_t>(c1 - c0));
    }
}

bool ParsePackedDib(const uint8_t* data, size_t size, DibInfo& info, const uint8_t*& bits) {
    if (!data || size < sizeof(DWORD)) return false;
    DWORD headerSize = ReadAt<DWORD>(data);
    if (headerSize > size || headerSize < sizeof(BITMAPCOREHEADER)) return false;
    if (!ParseDib(data, info)) return false;
    size_t offset = info.headerSize + ColorTableBytes(info, DIB_RGB_COLORS);
    if (offset > size) return false;
    size_t need = info.compression == BI_RGB ? info.stride * static_cast<size_t>(info.height) : info.sizeImage;
    if (need > size - offset) return false;
    bits = data + offset;
    return true;
}

}  // namespace win16::gdi

using namespace win16::gdi;

namespace {

// The palette a conversion goes through: the DC's for palette indices and, at a palette
// depth, for the nearest colours of RGB ones too.
const PaletteObj& PaletteForUse(HDC hdc, UINT use) {
    if (use == DIB_PAL_COLORS || Palettized())
        if (DCObj* dc = Lookup<DCObj>(hdc)) return SelectedPalette(*dc);
    return DefaultPalette();
}

// At a palette depth a colour bitmap or the screen holds indices: the colour table's pixels,
// and a 24-bit picture's, become the device's.
struct DeviceColors {
    std::optional<ColorMatch> match;
    DeviceColors(const DibInfo& info, UINT use, const PaletteObj& palette, bool mono, uint32_t lut[256]) {
        if (mono || !Palettized()) return;
        if (info.bitCount == 24)
            match.emplace(palette);
        else
            DeviceLut(info, use, palette, lut);
    }
    // After a conversion of 24-bit rows: their pixels as the device's.
    void Rows(const DibInfo& info, UINT first, UINT lines, Surface& dst, int ox, int oy) {
        if (match) MatchRows(info, first, lines, dst, ox, oy, *match);
    }
};

// The scan lines actually taken from a band of `count` lines from `start`.
UINT BandLines(const DibInfo& info, UINT start, UINT count) {
    if (start >= static_cast<UINT>(info.height)) return 0;
    return std::min<UINT>(count, static_cast<UINT>(info.height) - start);
}

}  // namespace

extern "C" {

int WINAPI SetDIBits(HDC hdc, HBITMAP hbmp, UINT uStartScan, UINT cScanLines, const void FAR* lpvBits,
                     BITMAPINFO FAR* lpbmi, UINT fuColorUse) {
    BitmapObj* bm = Lookup<BitmapObj>(hbmp);
    DibInfo info;
    if (!bm || !lpvBits || !ParseDib(lpbmi, info) || fuColorUse > DIB_PAL_COLORS) return 0;
    if (info.compression != BI_RGB && info.sizeImage == 0) return 0;
    UINT lines = BandLines(info, uStartScan, cScanLines);
    if (!lines) return 0;
    uint32_t lut[256];
    const PaletteObj& palette = PaletteForUse(hdc, fuColorUse);
    BuildLut(info, fuColorUse, palette, bm->mono, lut);
    DeviceColors device(info, fuColorUse, palette, bm->mono, lut);
    const auto* bits = static_cast<const uint8_t*>(lpvBits);
    // A picture of the bitmap's own size, all its lines at once, writes every pixel.
    bool whole = info.compression == BI_RGB && uStartScan == 0 && lines == static_cast<UINT>(info.height) &&
                 info.height == bm->surface.height && info.width >= bm->surface.width;
    // A run-length picture of the bitmap's size clears what its stream skips, so reused memory
    // is cleared only there, not whole first.
    const bool rleCovers = info.compression != BI_RGB && uStartScan == 0 && lines == static_cast<UINT>(info.height) &&
                           info.height == bm->surface.height && info.width == bm->surface.width && bm->uncleared;
    Surface& target = whole || rleCovers ? bm->Overwritten() : bm->Pixels();
    if (info.compression == BI_RGB) {
        ConvertRows(info, bits, uStartScan, lines, lut, bm->mono, target, 0, 0);
        device.Rows(info, uStartScan, lines, target, 0, 0);
    } else
        ConvertRle(info, bits, uStartScan, lines, lut, bm->mono, target, 0, 0, rleCovers);
    return static_cast<int>(lines);
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, BITMAPINFOHEADER FAR* lpbmih, DWORD dwInit, const void FAR* lpvBits,
                              BITMAPINFO FAR* lpbmi, UINT fnColorUse) {
    DibInfo info;
    if (!ParseDib(lpbmih, info)) return nullptr;
    HBITMAP hbm = CreateCompatibleBitmap(hdc, info.width, info.height);
    if (hbm && (dwInit & CBM_INIT) && lpvBits && lpbmi)
        SetDIBits(hdc, hbm, 0, static_cast<UINT>(info.height), lpvBits, lpbmi, fnColorUse);
    return hbm;
}

int WINAPI SetDIBitsToDevice(HDC hdc, int XDest, int YDest, int cx, int cy, int XSrc, int YSrc, UINT uStartScan,
                             UINT cScanLines, void FAR* lpvBits, BITMAPINFO FAR* lpbmi, UINT fuColorUse) {
    Target t;
    DibInfo info;
    if (!MakeTarget(hdc, t) || !lpvBits || !ParseDib(lpbmi, info) || fuColorUse > DIB_PAL_COLORS) return 0;
    if (info.compression != BI_RGB && info.sizeImage == 0) return 0;
    UINT lines = BandLines(info, uStartScan, cScanLines);
    if (!lines || cx <= 0 || cy <= 0) return static_cast<int>(lines);
    // The band as a top-down picture: band row 0 is the top-most scan of the band.
    Surface band(info.width, static_cast<int>(lines), 0);
    uint32_t lut[256];
    const PaletteObj& palette = PaletteForUse(hdc, fuColorUse);
    BuildLut(info, fuColorUse, palette, t.mono, lut);
    DeviceColors device(info, fuColorUse, palette, t.mono, lut);
    long long bandTop = info.topDown ? uStartScan : static_cast<long long>(info.height) - uStartScan - lines;
    const auto* bits = static_cast<const uint8_t*>(lpvBits);
    int oy = static_cast<int>(-bandTop);
    if (info.compression == BI_RGB) {
        ConvertRows(info, bits, uStartScan, lines, lut, t.mono, band, 0, oy);
        device.Rows(info, uStartScan, lines, band, 0, oy);
    } else
        ConvertRle(info, bits, uStartScan, lines, lut, t.mono, band, 0, oy);
    // Source rectangle in top-down rows of the whole DIB; YSrc counts from the bottom for a
    // bottom-up DIB.
    long long srcTop = info.topDown ? YSrc : static_cast<long long>(info.height) - YSrc - cy;
    IRect dest = t.Device(XDest, YDest, cx, cy);
    // Destination pixels whose source lies inside the band and the DIB's columns.
    IRect avail = RectFrom(static_cast<long long>(dest.left) - XSrc, dest.top + (bandTop - srcTop), info.width,
                           lines);
    IRect want = Intersect(dest, avail);
    IRect touched;
    for (const IRect& piece : t.Clip()) {
        IRect i = Intersect(piece, want);
        if (i.Empty()) continue;
        for (int y = i.top; y < i.bottom; ++y) {
            long long bandRow = y - avail.top;
            const uint32_t* src = band.Row(static_cast<int>(bandRow)) + (i.left - avail.left);
            std::memcpy(t.surface->Row(y) + i.left, src, sizeof(uint32_t) * (i.right - i.left));
        }
        UnionInto(touched, i);
    }
    NotifyScreen(t, touched);
    return static_cast<int>(lines);
}

}  // extern "C"
