// The one writer of bitmap files, for the tests' fixtures, the demo and artwork generators and the
// benchmark's pictures: a BITMAPFILEHEADER, a BITMAPINFOHEADER (or the old BITMAPCOREHEADER),
// the colour table and the rows. Every header field can be set to a value that does not match the
// rest, to make the broken files a loader must refuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bmp {

void Put16(std::vector<uint8_t>& out, uint32_t v);  // little-endian
void Put32(std::vector<uint8_t>& out, uint32_t v);

struct BmpFile {
    int32_t width = 0;
    int32_t height = 0;        // negative: rows stored top first
    uint16_t bitCount = 8;
    uint16_t planes = 1;
    uint32_t compression = 0;  // BI_RGB
    uint32_t headerSize = 40;  // 12 writes the old BITMAPCOREHEADER (RGB triples in the table)
    std::vector<uint32_t> palette;  // 0x00RRGGBB entries, written in order
    std::vector<uint8_t> bits;      // the pixel bits as stored (see PackRows)
    // Fields written as given when set, else computed: biClrUsed (0), biClrImportant (0),
    // biSizeImage (bits.size()), bfOffBits (where the bits start), bfSize (the file's length).
    std::optional<uint32_t> clrUsed, clrImportant, sizeImage, offBits, fileSize;
    int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
    uint16_t type = 0x4D42;  // "BM"
    // Bytes between the colour table and the bits. An offBits beyond the colour table also
    // moves the bits there (zeros between); one inside it is only written, the bits stay.
    std::vector<uint8_t> gap;
};

// Bytes of one stored row: width * bitCount bits rounded up to a multiple of 4 bytes.
size_t DibStride(int width, int bitCount);

// Stores pixel x of a row: a palette index for 1, 4 and 8 bits, 0x00RRGGBB for 24. Other bit
// counts are left as zeros.
inline void PutPixel(uint8_t* row, int x, int bitCount, uint32_t v) {
    switch (bitCount) {
    case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
    case 4: row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
    case 8: row[x] = static_cast<uint8_t>(v); break;
    case 24:
        row[3 * x] = static_cast<uint8_t>(v);            // blue
        row[3 * x + 1] = static_cast<uint8_t>(v >> 8);   // green
        row[3 * x + 2] = static_cast<uint8_t>(v >> 16);  // red
        break;
    default: break;
    }
}

// The rows of a DIB from pixel(x, y), y counted from the top: bottom row first (top row first
// when topDown), each padded to DibStride with zeros.
template <typename Pixel>
std::vector<uint8_t> PackRows(int width, int height, int bitCount, Pixel pixel, bool topDown = false) {
    size_t stride = DibStride(width, bitCount);
    std::vector<uint8_t> bits(stride * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bits.data() + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) PutPixel(row, x, bitCount, pixel(x, y));
    }
    return bits;
}
// The same from pixels given top row first (missing ones as 0).
std::vector<uint8_t> PackRows(int width, int height, int bitCount, const std::vector<uint32_t>& topDown);

// Colour indices (top row first) as a BI_RLE8 (bitCount 8) or BI_RLE4 (4) stream: runs of three
// or more equal pixels encoded, the rest in absolute runs (one or two pixels as short encoded
// runs), an end of line after each row and the end of the bitmap after the last.
std::vector<uint8_t> EncodeRle(int width, int height, int bitCount, const std::vector<uint8_t>& indices);

// The information header and the colour table, as a bitmap file and an icon's image hold them.
void PutInfo(std::vector<uint8_t>& out, const BmpFile& bmp);
// The whole file.
std::vector<uint8_t> EncodeBmp(const BmpFile& bmp);
// Writes bytes to a file; false (with the reason on stderr) when it cannot.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace bmp
