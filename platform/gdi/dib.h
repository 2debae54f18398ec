// Device-independent bitmaps inside GDI: the header as read, colour tables and row conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects.h"
#include "palette.h"

namespace win16::gdi {

struct DibInfo {
    int width = 0;
    int height = 0;  // rows, positive
    bool topDown = false;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    DWORD sizeImage = 0;
    size_t stride = 0;               // bytes a row, padded to 32 bits
    const uint8_t* colors = nullptr;  // the colour table right after the header
    int colorCount = 0;               // entries the table holds (0 for 24 bits a pixel)
    bool core = false;                // 12-byte header: RGBTRIPLE colours
    size_t headerSize = 0;
};

// Reads a BITMAPINFOHEADER (or the 12-byte core header) and the place of its colour table.
// False for headers GDI cannot draw.
bool ParseDib(const void* bmi, DibInfo& info);
// Bytes of the colour table as stored for colour use `use`.
size_t ColorTableBytes(const DibInfo& info, UINT use);
// Colour index to pixel for every index, black beyond the table (or beyond the palette for
// DIB_PAL_COLORS); black and white only when `mono`.
void BuildLut(const DibInfo& info, UINT use, const PaletteObj& palette, bool mono, uint32_t lut[256]);

// At a palette depth, the pixels of a colour table (BuildLut's) as the device's, through
// `palette`: palette indices by its mapping, RGB colours the nearest of its colours as realised.
void DeviceLut(const DibInfo& info, UINT use, const PaletteObj& palette, uint32_t lut[256]);

// Converts `lines` uncompressed rows from `bits` (row 0 of the buffer is scan `first`, scans
// counted in the DIB's own order) into `dst`, the DIB's top row landing on dst row `oy` and its
// column 0 on dst column 0; what falls outside `dst` is skipped.
void ConvertRows(const DibInfo& info, const uint8_t* bits, UINT first, UINT lines, const uint32_t* lut, bool mono,
                 Surface& dst, int oy);
// At a palette depth, after ConvertRows of 24-bit rows: the pixels it wrote become the nearest
// colours `match` offers. A pass of its own, so that the true-colour conversion stays as it is.
void MatchRows(const DibInfo& info, UINT first, UINT lines, Surface& dst, int oy, ColorMatch& match);

// Decodes an RLE DIB (rle.cpp) onto `dst` as ConvertRows does; pixels the stream skips keep
// their value, or, with `clearSkipped` when the picture covers dst exactly, become black.
void ConvertRle(const DibInfo& info, const uint8_t* bits, UINT first, UINT lines, const uint32_t* lut, bool mono,
                Surface& dst, int ox, int oy, bool clearSkipped = false);

// A packed DIB held in memory of known size (resources): header, colour table, bits. False
// when any part lies beyond `size`.
bool ParsePackedDib(const uint8_t* data, size_t size, DibInfo& info, const uint8_t*& bits);

}  // namespace win16::gdi
