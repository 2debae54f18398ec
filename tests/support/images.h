// Pictures for tests: reading the PNG files of `shot`, writing bitmap files byte by byte for
// fixtures (including broken ones), and the ImageMagick converter for files made by a real
// encoder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gdi/surface.h"

namespace win16::test {

// A PNG file as 0x00RRGGBB pixels, top row first; nullopt (with a reason) when it cannot be read.
std::optional<gdi::Surface> ReadPng(const std::string& path, std::string* error = nullptr);

// A bitmap file as it is laid out on disk. Every header field can be set to a value that does
// not match the rest, to make the broken files a loader must refuse.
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
// Packs pixels given top row first (palette indices for 1, 4 and 8 bits, 0x00RRGGBB for 24)
// into the rows of a DIB: bottom row first, each padded to DibStride with zeros.
std::vector<uint8_t> PackRows(int width, int height, int bitCount, const std::vector<uint32_t>& topDown);
std::vector<uint8_t> EncodeBmp(const BmpFile& bmp);
bool WriteBmp(const std::string& path, const BmpFile& bmp);  // fails the test on error

// ImageMagick's command-line converter ("magick" or "convert" on the PATH); empty when absent.
std::string ImageMagickConverter();
// Runs the converter with these arguments; its exit code (-1 when it could not run).
int RunImageMagick(const std::vector<std::string>& args, std::string* output = nullptr);

}  // namespace win16::test
