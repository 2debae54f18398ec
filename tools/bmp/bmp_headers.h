// The headers of a bitmap file as read back from disk, for the tests and the bench that check or
// pick pictures by them (the writer is bmp_writer.h). Header-only: the bench links no test code.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace bmp {

struct BmpHeaders {
    uint16_t type = 0, bitCount = 0;
    uint32_t offBits = 0, headerSize = 0, compression = 99, colours = 0;
    int32_t width = 0, height = 0;
};

// Zeros (and compression 99) when the file is shorter than the two headers or cannot be read.
inline BmpHeaders ReadBmpHeaders(const std::string& path) {
    BmpHeaders h;
    unsigned char b[54] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return h;
    auto u16 = [&](int at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
    auto u32 = [&](int at) { return static_cast<uint32_t>(u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16); };
    h.type = u16(0);
    h.offBits = u32(10);
    h.headerSize = u32(14);
    h.width = static_cast<int32_t>(u32(18));
    h.height = static_cast<int32_t>(u32(22));
    h.bitCount = u16(28);
    h.compression = u32(30);
    h.colours = u32(46);
    return h;
}

}  // namespace bmp
