// BI_RLE8 and BI_RLE4 streams: encoded runs, and after a 0 byte the escapes end of line (0),
// end of bitmap (1), delta (2, dx, dy) and absolute runs (3..255 pixels, padded to 16 bits).
#include <vector>

#include "dib.h"

namespace win16::gdi {

bool DecodeRle(const uint8_t* data, size_t size, bool rle4, int width, int height, const RleRowSink& row) {
    std::vector<uint8_t> indices(static_cast<size_t>(width), 0);
    std::vector<uint8_t> written(static_cast<size_t>(width), 0);
    int x = 0, y = 0;
    bool dirty = false;
    auto flush = [&] {
        if (dirty) row(y, indices.data(), written.data());
        std::fill(written.begin(), written.end(), 0);
        dirty = false;
    };
    auto put = [&](uint8_t index) {
        if (x >= 0 && x < width) {
            indices[x] = index;
            written[x] = 1;
            dirty = true;
        }
        ++x;
    };
    size_t pos = 0;
    while (pos + 2 <= size && y < height) {
        uint8_t count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count) {
            for (int i = 0; i < count; ++i) put(rle4 ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0:  // end of line
            flush();
            x = 0;
            ++y;
            break;
        case 1:  // end of bitmap
            flush();
            return true;
        case 2: {  // delta: right and up
            if (pos + 2 > size) {
                flush();
                return false;
            }
            int dx = data[pos], dy = data[pos + 1];
            pos += 2;
            if (dy) {
                flush();
                y += dy;
            }
            x += dx;
            break;
        }
        default: {  // absolute run of `value` pixels
            size_t bytes = rle4 ? (value + 1u) / 2 : value;
            size_t padded = (bytes + 1) & ~size_t{1};
            if (pos + bytes > size) {
                flush();
                return false;
            }
            for (int i = 0; i < value; ++i) put(rle4 ? ((i & 1) ? data[pos + i / 2] & 15 : data[pos + i / 2] >> 4) : data[pos + i]);
            pos += padded;
            break;
        }
        }
    }
    if (y < height) flush();
    return false;
}

void ConvertRle(const DibInfo& info, const uint8_t* bits, UINT first, UINT lines, const uint32_t* lut, bool mono,
                Surface& dst, int ox, int oy) {
    DecodeRle(bits, info.sizeImage, info.compression == BI_RLE4, info.width, info.height,
              [&](int r, const uint8_t* indices, const uint8_t* written) {
                  if (r < 0 || static_cast<UINT>(r) >= lines) return;
                  long long scan = static_cast<long long>(first) + r;
                  long long y = oy + (info.height - 1 - scan);
                  if (scan >= info.height || y < 0 || y >= dst.height) return;
                  uint32_t* out = dst.Row(static_cast<int>(y));
                  for (int x = 0; x < info.width; ++x) {
                      long long dx = static_cast<long long>(ox) + x;
                      if (!written[x] || dx < 0 || dx >= dst.width) continue;
                      out[dx] = mono ? ToMono(lut[indices[x]]) : lut[indices[x]];
                  }
              });
}

}  // namespace win16::gdi
