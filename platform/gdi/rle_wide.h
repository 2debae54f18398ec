// The run-length decoder in AVX-512 registers (rle_wide.cpp), for rle.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rle_output.h"

namespace win16::gdi {

// Whether this processor runs DecodeRleWide (x86-64 with AVX-512 F, BW, VL, VBMI and BMI2).
bool HaveWideRle();

// Decodes `size` bytes of a BI_RLE8 (BI_RLE4) stream until it ends, each row through `row`
// (far + kRleRowSlack cells, far one past the last column that lands in o's destination), and
// returns where it stopped. The slack: a batch of short runs stores from up to seven runs of 255
// pixels past far (rle_wide.cpp), a command from far on is written whole, in groups of up to 64,
// and the look-up reads 64 indices at a time.
constexpr int kRleRowSlack = 2048;
RleStop DecodeRleWide(bool rle4, const uint8_t* data, size_t size, const uint32_t* lut, const RleOutput& o,
                      uint8_t* row, int far);

}  // namespace win16::gdi
