// Rows of DIB pictures into a surface's 0x00RRGGBB pixels: a converter per bit count, with tables
// per source byte for 1 and 4 bits and byte shuffles and permutes where the processor has them.
// The DIB calls (dib.cpp) only hand rows over.
#pragma once

#include <cstdint>

namespace win16::gdi {

// The bit counts a converter exists for: 1, 4, 8 and 24.
bool ConvertsBitCount(int bits);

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
        bool ready = false;
        bool stream = false;  // stores past the caches (stream_store.h)
        bool planesReady = false;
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
