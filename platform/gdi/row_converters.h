// Rows of DIB pictures into a surface's 0x00RRGGBB pixels: a converter per bit count, with tables
// per source byte for 1 and 4 bits and byte shuffles and permutes where the processor has them.
// The DIB calls (dib.cpp) only hand rows over.
#pragma once

#include <cstdint>

namespace win16::gdi {

// The bit counts a converter exists for: 1, 4, 8 and 24.
bool ConvertsBitCount(int bits);

// The ways of converting a row besides the plain loop, a pixel at a time, that every row ends
// with; a conversion takes those allowed that fit its bit count and size.
enum RowPath : unsigned {
    kRowBytes = 1u << 0,      // 1 and 4 bits, 8192 pixels and more: each source byte's pixels from a table
    kRowWords = 1u << 1,      // 24 bits: four pixels from three words
    kRowStream = 1u << 2,     // 4 MB of pixels and more: stores past the caches
    kRowShuffle24 = 1u << 3,  // 24 bits: SSSE3 byte shuffles
    kRowShuffle4 = 1u << 4,   // 4 bits, 8192 pixels and more: AVX-512 BW byte shuffles
    kRowPermute8 = 1u << 5,   // 8 bits, 8192 pixels and more: AVX-512 VBMI byte permutes
};
constexpr unsigned kEveryRowPath = (kRowPermute8 << 1) - 1;
// The paths this processor has.
unsigned ProcessorRowPaths();
// The paths conversions may take: the processor's, none when the platform settings ask for the
// plain loops only (WIN16_PLAIN_ROWS=1).
unsigned AllowedRowPaths();
// For tests: conversions from now on may take only `paths` (of those the processor has).
void AllowRowPaths(unsigned paths);
// "bytes", "words"...; one path.
const char* RowPathName(unsigned path);

// A colour table (256 entries) split into its blue, green and red bytes, for the byte permutes.
void SplitPlanes(const uint32_t* lut, uint8_t (&planes)[3][256]);
// The 8-bit conversion's byte permutes (kRowPermute8, x86-64 only) for rows of indices that a
// caller holds in a buffer of its own, as the run-length decoder does: the first `n` indices at
// `s` through `lut`, split into `planes` (64-byte aligned), into `d`, past the caches when
// `stream`. The last group reads up to 63 indices past `n`, which `s` must hold, and stores `n`.
void PermuteIndices8(const uint8_t* s, int n, const uint8_t (&planes)[3][256], const uint32_t* lut, bool stream,
                     uint32_t* d);

// The conversion of one picture's rows of `bits` bits a pixel through `lut` (colour index to
// pixel, 256 entries, read as long as the converter lives). What its fast paths need is worked
// out once, for `pixels` pixels in all; past a few megabytes, unless `mayStream` is false, the
// pixels are stored past the caches.
class RowConverter {
public:
    RowConverter(int bits, const uint32_t* lut, long long pixels, bool mayStream);
    ~RowConverter();
    RowConverter(const RowConverter&) = delete;
    RowConverter& operator=(const RowConverter&) = delete;

    // The first `count` pixels of the row at `src` into `dst`.
    void operator()(const uint8_t* src, int count, uint32_t* dst) const { convert_(src, count, lut_, tables_, dst); }

    // For 1 and 4 bits a pixel, every source byte's pixels worked out once: a row then costs one
    // copy of 8 (or 2) pixels a byte instead of a shift and a look-up a pixel. For the byte
    // shuffles and permutes, the look-up table split into its blue, green and red bytes.
    struct Tables {
        unsigned paths = 0;  // those this conversion takes
        uint32_t pixels1[256][8];
        uint32_t pixels4[256][2];
        alignas(64) uint8_t planes[3][256];
    };

private:
    using Convert = void (*)(const uint8_t* src, int count, const uint32_t* lut, const Tables& t, uint32_t* dst);
    Convert convert_;
    const uint32_t* lut_;
    Tables tables_;
};

}  // namespace win16::gdi
