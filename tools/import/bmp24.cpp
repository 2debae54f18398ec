/*
 * Builds a bitmap file in one buffer: the headers are appended field by field through two
 * little-endian helpers, then the buffer is grown to its full size and the rows are written in
 * place, flipped top to bottom.
 */
#include "bmp24.h"

namespace orvanel_import {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const Picture& picture) {
    // Rounds the row up to a multiple of four: 5 pixels are 15 bytes and take 16, 4 pixels are 12
    // and stay 12.
    const size_t stride = (static_cast<size_t>(picture.width) * 3 + 3) & ~size_t{3};
    const size_t bitsSize = stride * static_cast<size_t>(picture.height);
    const uint32_t offBits = 14 + 40;
    std::vector<uint8_t> out;
    out.reserve(offBits + bitsSize);
    Put16(out, 0x4D42);  // "BM"
    Put32(out, static_cast<uint32_t>(offBits + bitsSize));
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(picture.width));
    Put32(out, static_cast<uint32_t>(picture.height));
    Put16(out, 1);   // planes
    Put16(out, 24);  // bits per pixel
    Put32(out, 0);   // BI_RGB
    Put32(out, static_cast<uint32_t>(bitsSize));
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // The zeros become the row padding, which the loop below does not write.
    out.resize(offBits + bitsSize, 0);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* src = picture.rgb.data() + static_cast<size_t>(y) * picture.width * 3;
        // The height written above is positive, so the last stored row must be the picture's
        // first.
        uint8_t* dst = out.data() + offBits + stride * static_cast<size_t>(picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return out;
}

}  // namespace orvanel_import
