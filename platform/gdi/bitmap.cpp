// Device-dependent bitmaps: monochrome (black and white) or colour (32 bits a pixel here).
#include <cstring>
#include <optional>

#include "draw_target.h"
#include "objects.h"
#include "palette.h"
#include "kernel/kernel.h"
#include "pixel_pool.h"

namespace win16::gdi {

// Bitmaps above this many pixels are refused rather than allocated (a 16384 x 16384 picture).
constexpr long long kMaxBitmapPixels = 1LL << 28;

BitmapObj::~BitmapObj() {
    Settle(&surface);  // a held copy from these pixels lands before they go
    GivePixels(std::move(surface.pixels));
    kernel::RefundMemory(charged);
}

// A bitmap's pixels come out of the same memory as the program's global blocks: one that does not
// fit fails as it would on a full machine.
WORD NewBitmap(int width, int height, bool mono) {
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxBitmapPixels) return 0;
    uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(uint32_t);
    if (!kernel::ChargeMemory(bytes)) return 0;
    auto b = std::make_unique<BitmapObj>();
    b->charged = bytes;
    b->surface.width = width;
    b->surface.height = height;
    b->surface.pixels =
        TakePixels(static_cast<size_t>(width) * static_cast<size_t>(height), b->uncleared, State().bitmapLead);
    b->mono = mono;
    return AddObject(std::move(b));
}

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return nullptr;
    bool mono = false;
    if (!dc->screen) DCSurface(*dc, &mono);  // the format of the bitmap selected in it
    return WORD_HANDLE(HBITMAP, NewBitmap(nWidth, nHeight, mono));
}

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT cbPlanes, UINT cbBits, const void FAR* lpvBits) {
    unsigned depth = static_cast<unsigned>(cbPlanes) * cbBits;
    if (depth != 1 && depth != 24 && depth != 32) return nullptr;
    WORD h = NewBitmap(nWidth, nHeight, depth == 1);
    if (!h || !lpvBits) return WORD_HANDLE(HBITMAP, h);
    Surface& s = static_cast<BitmapObj*>(Peek(h))->Pixels();
    const auto* src = static_cast<const uint8_t*>(lpvBits);
    // At a palette depth the colours become the nearest static colours.
    std::optional<ColorMatch> match;
    if (depth != 1 && Palettized()) match.emplace(DefaultPalette());
    // Device-dependent rows are padded to 16 bits.
    size_t stride = depth == 1 ? (static_cast<size_t>(nWidth) + 15) / 16 * 2
                               : (static_cast<size_t>(nWidth) * (depth / 8) + 1) / 2 * 2;
    for (int y = 0; y < nHeight; ++y) {
        const uint8_t* row = src + stride * y;
        uint32_t* out = s.Row(y);
        for (int x = 0; x < nWidth; ++x) {
            if (depth == 1) {
                out[x] = (row[x >> 3] >> (7 - (x & 7)) & 1) ? kWhite : 0;
            } else {
                const uint8_t* p = row + static_cast<size_t>(x) * (depth / 8);
                out[x] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                if (match) out[x] = (*match)(out[x]);
            }
        }
    }
    return WORD_HANDLE(HBITMAP, h);
}

}  // extern "C"
