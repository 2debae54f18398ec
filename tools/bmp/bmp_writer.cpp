/*
 * Builds bitmap files in memory and writes them to disk. PackRows and EncodeRle turn pixels into
 * the bytes of a picture, which a BmpFile carries as its bits. EncodeBmp puts the file header, the
 * info header and palette from PutInfo, the gap and those bits one after another, and WriteFile
 * saves the result. Optional fields of BmpFile are worked out when unset and written as given when
 * set, even if they disagree with the contents. The functions share no state.
 */
#include "bmp/bmp_writer.h"

#include <cstdio>

namespace bmp {

// Little-endian, low byte first: 0x1234 goes out as 34 12. Bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, which round up to 8
// units, or 32 bytes.
size_t DibStride(int width, int bitCount) {
    return ((static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32) * 4;
}

std::vector<uint8_t> PackRows(int width, int height, int bitCount, const std::vector<uint32_t>& topDown) {
    return PackRows(width, height, bitCount, [&](int x, int y) {
        // Rows are stored from the top, so (1, 2) at width 4 is entry 9. Pixels past the end of a
        // short list read as 0.
        size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        return i < topDown.size() ? topDown[i] : 0u;
    });
}

// Takes one index a byte, top row first, and needs width x height of them. Runs of three or more
// become count and value pairs, and what lies between them is copied literally. In 8 bits, the row
// 1 2 3 5 5 5 gives 00 03 01 02 03 00, then 03 05.
std::vector<uint8_t> EncodeRle(int width, int height, int bitCount, const std::vector<uint8_t>& indices) {
    const bool four = bitCount == 4;
    std::vector<uint8_t> out;
    for (int y = height - 1; y >= 0; --y) {  // bottom row first
        const uint8_t* row = indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        auto runAt = [&](int x) {
            int n = 1;
            while (x + n < width && n < 255 && row[x + n] == row[x]) ++n;
            return n;
        };
        auto encoded = [&](int n, uint8_t v) {
            out.push_back(static_cast<uint8_t>(n));
            // With 4 bits the value byte holds two pixels that alternate, so a run repeats its
            // index in both halves: 5 becomes 55.
            out.push_back(four ? static_cast<uint8_t>((v & 15) << 4 | (v & 15)) : v);
        };
        for (int x = 0; x < width;) {
            int run = runAt(x);
            // The last one or two pixels of a row go out as runs too, being too few for a literal
            // block.
            if (run >= 3 || width - x < 3) {
                encoded(run, row[x]);
                x += run;
                continue;
            }
            int lit = 0;  // literal pixels until the next run of three
            while (x + lit < width && lit < 255 && (lit == 0 || runAt(x + lit) < 3)) ++lit;
            // After a zero byte, the counts 0, 1 and 2 are the codes for end of line, end of
            // bitmap and a position change, so a literal block needs at least three pixels.
            if (lit < 3) {
                for (int i = 0; i < lit; ++i) encoded(1, row[x + i]);
            } else {
                out.push_back(0);
                out.push_back(static_cast<uint8_t>(lit));
                size_t start = out.size();
                for (int i = 0; i < lit; i += four ? 2 : 1)
                    out.push_back(four ? static_cast<uint8_t>((row[x + i] & 15) << 4 | (i + 1 < lit ? row[x + i + 1] & 15 : 0))
                                       : row[x + i]);
                if ((out.size() - start) % 2) out.push_back(0);  // absolute runs end on a word boundary
            }
            x += lit;
        }
        out.push_back(0);
        out.push_back(y == 0 ? 1 : 0);  // end of line, or end of bitmap after the last row
    }
    return out;
}

void PutInfo(std::vector<uint8_t>& out, const BmpFile& bmp) {
    bool core = bmp.headerSize == 12;
    size_t start = out.size();
    if (core) {
        Put32(out, 12);
        Put16(out, static_cast<uint16_t>(bmp.width));
        Put16(out, static_cast<uint16_t>(bmp.height));
        Put16(out, bmp.planes);
        Put16(out, bmp.bitCount);
    } else {
        Put32(out, bmp.headerSize);
        Put32(out, static_cast<uint32_t>(bmp.width));
        // A negative height, which marks a top-down picture, keeps its bits: -2 is written as
        // FFFFFFFE.
        Put32(out, static_cast<uint32_t>(bmp.height));
        Put16(out, bmp.planes);
        Put16(out, bmp.bitCount);
        Put32(out, bmp.compression);
        Put32(out, bmp.sizeImage.value_or(static_cast<uint32_t>(bmp.bits.size())));
        Put32(out, static_cast<uint32_t>(bmp.xPelsPerMeter));
        Put32(out, static_cast<uint32_t>(bmp.yPelsPerMeter));
        Put32(out, bmp.clrUsed.value_or(0));
        Put32(out, bmp.clrImportant.value_or(0));
        // A longer header (a later format): the rest of it as zeros.
        while (out.size() < start + static_cast<size_t>(bmp.headerSize)) out.push_back(0);
    }
    // Colours hold blue in the low byte, so 0x112233 goes out as 33 22 11, plus a zero byte unless
    // the header is the 12-byte one.
    for (uint32_t c : bmp.palette) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c >> 16));
        if (!core) out.push_back(0);
    }
}

std::vector<uint8_t> EncodeBmp(const BmpFile& bmp) {
    bool core = bmp.headerSize == 12;
    size_t entrySize = core ? 3 : 4;
    size_t natural = 14 + (core ? 12 : bmp.headerSize) + bmp.palette.size() * entrySize + bmp.gap.size();
    uint32_t offBits = bmp.offBits.value_or(static_cast<uint32_t>(natural));
    // A larger offset moves the bits and the space before them is zeroed; a smaller one is written
    // in the header, but the bits still follow the palette and gap. With a 40-byte header and two
    // colours the natural offset is 14 + 40 + 8 = 62.
    size_t bitsAt = offBits > natural ? offBits : natural;
    uint32_t fileSize = bmp.fileSize.value_or(static_cast<uint32_t>(bitsAt + bmp.bits.size()));

    std::vector<uint8_t> out;
    out.reserve(bitsAt + bmp.bits.size());
    Put16(out, bmp.type);
    Put32(out, fileSize);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, offBits);
    PutInfo(out, bmp);
    out.insert(out.end(), bmp.gap.begin(), bmp.gap.end());
    out.resize(bitsAt, 0);
    out.insert(out.end(), bmp.bits.begin(), bmp.bits.end());
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that it runs even after a short write. It also
    // flushes the buffer, so a full disk may show only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace bmp
