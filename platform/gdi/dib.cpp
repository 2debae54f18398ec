// SetDIBits, CreateDIBitmap and SetDIBitsToDevice: packed DIBs of 1, 4, 8 and 24 bits a pixel,
// bottom-up or top-down, with RGB colour tables or palette indices, converted row by row by a
// converter picked once for the bit count (row_converters.h).
#include "dib.h"
#include "kernel/little_endian.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "device_rect.h"
#include "draw_target.h"
#include "objects.h"
#include "palette.h"
#include "row_converters.h"

namespace win16::gdi {

bool ParseDib(const void* bmi, DibInfo& info) {
    if (!bmi) return false;
    const auto* p = static_cast<const uint8_t*>(bmi);
    DWORD size = ReadAt<DWORD>(p);
    info = DibInfo{};
    DWORD clrUsed = 0;
    if (size == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER h = ReadAt<BITMAPCOREHEADER>(p);
        info.core = true;
        info.width = h.bcWidth;
        info.height = h.bcHeight;
        info.bitCount = h.bcBitCount;
        if (h.bcPlanes != 1) return false;
    } else if (size >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER h = ReadAt<BITMAPINFOHEADER>(p);
        if (h.biHeight == INT32_MIN || h.biPlanes != 1) return false;
        info.width = h.biWidth;
        info.topDown = h.biHeight < 0;
        info.height = info.topDown ? -h.biHeight : h.biHeight;
        info.bitCount = h.biBitCount;
        info.compression = h.biCompression;
        info.sizeImage = h.biSizeImage;
        clrUsed = h.biClrUsed;
    } else {
        return false;
    }
    if (info.width <= 0 || info.height <= 0 || !ConvertsBitCount(info.bitCount)) return false;
    if (info.compression == BI_RLE8 && (info.bitCount != 8 || info.topDown)) return false;
    if (info.compression == BI_RLE4 && (info.bitCount != 4 || info.topDown)) return false;
    if (info.compression != BI_RGB && info.compression != BI_RLE8 && info.compression != BI_RLE4) return false;
    info.headerSize = size;
    info.stride = (static_cast<size_t>(info.width) * info.bitCount + 31) / 32 * 4;
    info.colors = p + size;
    if (info.bitCount <= 8) {
        int full = 1 << info.bitCount;
        info.colorCount = clrUsed ? static_cast<int>(std::min<DWORD>(clrUsed, full)) : full;
    }
    return true;
}

size_t ColorTableBytes(const DibInfo& info, UINT use) {
    if (use == DIB_PAL_COLORS) return static_cast<size_t>(info.colorCount) * 2;
    return static_cast<size_t>(info.colorCount) * (info.core ? 3 : 4);
}

void BuildLut(const DibInfo& info, UINT use, const PaletteObj& palette, bool mono, uint32_t lut[256]) {
    std::fill(lut, lut + 256, 0u);  // indices beyond the table are black
    for (int i = 0; i < info.colorCount; ++i) {
        uint32_t pixel = 0;
        if (use == DIB_PAL_COLORS) {
            WORD index = ReadAt<WORD>(info.colors + 2 * i);
            if (index < palette.entries.size()) {
                const PALETTEENTRY& e = palette.entries[index];
                pixel = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
            }
        } else {
            const uint8_t* q = info.colors + i * (info.core ? 3 : 4);
            pixel = (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
        }
        lut[i] = mono ? ToMono(pixel) : pixel;
    }
}

void DeviceLut(const DibInfo& info, UINT use, const PaletteObj& palette, uint32_t lut[256]) {
    if (use == DIB_PAL_COLORS) {
        for (int i = 0; i < info.colorCount; ++i) lut[i] = EntryPixel(palette, ReadAt<WORD>(info.colors + 2 * i));
        return;
    }
    ColorMatch match(palette);
    for (int i = 0; i < info.colorCount; ++i) lut[i] = match(lut[i]);
}

void ConvertRows(const DibInfo& info, const uint8_t* bits, UINT first, UINT lines, const uint32_t* lut, bool mono,
                 Surface& dst, int oy) {
    // The DIB's columns that land inside dst, from its left edge.
    const int columns = std::min(info.width, dst.width);
    if (columns <= 0) return;
    const RowConverter convert(info.bitCount, lut, static_cast<long long>(lines) * columns, !mono);
    for (UINT k = 0; k < lines; ++k) {
        long long scan = static_cast<long long>(first) + k;
        long long row = info.topDown ? scan : info.height - 1 - scan;
        long long y = oy + row;
        if (y < 0 || y >= dst.height) continue;
        uint32_t* out = dst.Row(static_cast<int>(y));
        convert(bits + info.stride * k, columns, out);
        if (mono && info.bitCount == 24)
            for (int i = 0; i < columns; ++i) out[i] = ToMono(out[i]);
    }
}

void MatchRows(const DibInfo& info, UINT first, UINT lines, Surface& dst, int oy, ColorMatch& match) {
    const int columns = std::min(info.width, dst.width);
    if (columns <= 0) return;
    for (UINT k = 0; k < lines; ++k) {
        const long long scan = static_cast<long long>(first) + k;
        const long long y = oy + (info.topDown ? scan : info.height - 1 - scan);
        if (y < 0 || y >= dst.height) continue;
        match.Row(dst.Row(static_cast<int>(y)), static_cast<size_t>(columns));
    }
}

bool ParsePackedDib(const uint8_t* data, size_t size, DibInfo& info, const uint8_t*& bits) {
    if (!data || size < sizeof(DWORD)) return false;
    DWORD headerSize = ReadAt<DWORD>(data);
    if (headerSize > size || headerSize < sizeof(BITMAPCOREHEADER)) return false;
    if (!ParseDib(data, info)) return false;
    size_t offset = info.headerSize + ColorTableBytes(info, DIB_RGB_COLORS);
    if (offset > size) return false;
    size_t need = info.compression == BI_RGB ? info.stride * static_cast<size_t>(info.height) : info.sizeImage;
    if (need > size - offset) return false;
    bits = data + offset;
    return true;
}

}  // namespace win16::gdi

using namespace win16::gdi;

namespace {

// The palette a conversion goes through: the DC's for palette indices and, at a palette
// depth, for the nearest colours of RGB ones too.
const PaletteObj& PaletteForUse(HDC hdc, UINT use) {
    if (use == DIB_PAL_COLORS || Palettized())
        if (DCObj* dc = Lookup<DCObj>(hdc)) return SelectedPalette(*dc);
    return DefaultPalette();
}

// At a palette depth a colour bitmap or the screen holds indices: the colour table's pixels,
// and a 24-bit picture's, become the device's.
struct DeviceColors {
    std::optional<ColorMatch> match;
    DeviceColors(const DibInfo& info, UINT use, const PaletteObj& palette, bool mono, uint32_t lut[256]) {
        if (mono || !Palettized()) return;
        if (info.bitCount == 24)
            match.emplace(palette);
        else
            DeviceLut(info, use, palette, lut);
    }
    // After a conversion of 24-bit rows: their pixels as the device's.
    void Rows(const DibInfo& info, UINT first, UINT lines, Surface& dst, int oy) {
        if (match) MatchRows(info, first, lines, dst, oy, *match);
    }
};

// The scan lines actually taken from a band of `count` lines from `start`.
UINT BandLines(const DibInfo& info, UINT start, UINT count) {
    if (start >= static_cast<UINT>(info.height)) return 0;
    return std::min<UINT>(count, static_cast<UINT>(info.height) - start);
}

}  // namespace

extern "C" {

int WINAPI SetDIBits(HDC hdc, HBITMAP hbmp, UINT uStartScan, UINT cScanLines, const void FAR* lpvBits,
                     BITMAPINFO FAR* lpbmi, UINT fuColorUse) {
    BitmapObj* bm = Lookup<BitmapObj>(hbmp);
    DibInfo info;
    if (!bm || !lpvBits || !ParseDib(lpbmi, info) || fuColorUse > DIB_PAL_COLORS) return 0;
    if (info.compression != BI_RGB && info.sizeImage == 0) return 0;
    UINT lines = BandLines(info, uStartScan, cScanLines);
    if (!lines) return 0;
    uint32_t lut[256];
    const PaletteObj& palette = PaletteForUse(hdc, fuColorUse);
    BuildLut(info, fuColorUse, palette, bm->mono, lut);
    DeviceColors device(info, fuColorUse, palette, bm->mono, lut);
    const auto* bits = static_cast<const uint8_t*>(lpvBits);
    // A picture of the bitmap's own size, all its lines at once, writes every pixel.
    bool whole = info.compression == BI_RGB && uStartScan == 0 && lines == static_cast<UINT>(info.height) &&
                 info.height == bm->surface.height && info.width >= bm->surface.width;
    // A run-length picture of the bitmap's size clears what its stream skips, so reused memory
    // is cleared only there, not whole first.
    const bool rleCovers = info.compression != BI_RGB && uStartScan == 0 && lines == static_cast<UINT>(info.height) &&
                           info.height == bm->surface.height && info.width == bm->surface.width && bm->uncleared;
    Surface& target = whole || rleCovers ? bm->Overwritten() : bm->Pixels();
    if (info.compression == BI_RGB) {
        ConvertRows(info, bits, uStartScan, lines, lut, bm->mono, target, 0);
        device.Rows(info, uStartScan, lines, target, 0);
    } else
        ConvertRle(info, bits, uStartScan, lines, lut, bm->mono, target, 0, 0, rleCovers);
    return static_cast<int>(lines);
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, BITMAPINFOHEADER FAR* lpbmih, DWORD dwInit, const void FAR* lpvBits,
                              BITMAPINFO FAR* lpbmi, UINT fnColorUse) {
    DibInfo info;
    if (!ParseDib(lpbmih, info)) return nullptr;
    HBITMAP hbm = CreateCompatibleBitmap(hdc, info.width, info.height);
    if (hbm && (dwInit & CBM_INIT) && lpvBits && lpbmi)
        SetDIBits(hdc, hbm, 0, static_cast<UINT>(info.height), lpvBits, lpbmi, fnColorUse);
    return hbm;
}

int WINAPI SetDIBitsToDevice(HDC hdc, int XDest, int YDest, int cx, int cy, int XSrc, int YSrc, UINT uStartScan,
                             UINT cScanLines, void FAR* lpvBits, BITMAPINFO FAR* lpbmi, UINT fuColorUse) {
    Target t;
    DibInfo info;
    if (!MakeTarget(hdc, t) || !lpvBits || !ParseDib(lpbmi, info) || fuColorUse > DIB_PAL_COLORS) return 0;
    if (info.compression != BI_RGB && info.sizeImage == 0) return 0;
    UINT lines = BandLines(info, uStartScan, cScanLines);
    if (!lines || cx <= 0 || cy <= 0) return static_cast<int>(lines);
    // The band as a top-down picture: band row 0 is the top-most scan of the band.
    Surface band(info.width, static_cast<int>(lines), 0);
    uint32_t lut[256];
    const PaletteObj& palette = PaletteForUse(hdc, fuColorUse);
    BuildLut(info, fuColorUse, palette, t.mono, lut);
    DeviceColors device(info, fuColorUse, palette, t.mono, lut);
    long long bandTop = info.topDown ? uStartScan : static_cast<long long>(info.height) - uStartScan - lines;
    const auto* bits = static_cast<const uint8_t*>(lpvBits);
    int oy = static_cast<int>(-bandTop);
    if (info.compression == BI_RGB) {
        ConvertRows(info, bits, uStartScan, lines, lut, t.mono, band, oy);
        device.Rows(info, uStartScan, lines, band, oy);
    } else
        ConvertRle(info, bits, uStartScan, lines, lut, t.mono, band, 0, oy);
    // Source rectangle in top-down rows of the whole DIB; YSrc counts from the bottom for a
    // bottom-up DIB.
    long long srcTop = info.topDown ? YSrc : static_cast<long long>(info.height) - YSrc - cy;
    IRect dest = t.Device(XDest, YDest, cx, cy);
    // Destination pixels whose source lies inside the band and the DIB's columns.
    IRect avail = RectFrom(static_cast<long long>(dest.left) - XSrc, dest.top + (bandTop - srcTop), info.width,
                           lines);
    IRect want = Intersect(dest, avail);
    IRect touched;
    for (const IRect& piece : t.Clip()) {
        IRect i = Intersect(piece, want);
        if (i.Empty()) continue;
        for (int y = i.top; y < i.bottom; ++y) {
            long long bandRow = y - avail.top;
            const uint32_t* src = band.Row(static_cast<int>(bandRow)) + (i.left - avail.left);
            std::memcpy(t.surface->Row(y) + i.left, src, sizeof(uint32_t) * (i.right - i.left));
        }
        UnionInto(touched, i);
    }
    NotifyScreen(t, touched);
    return static_cast<int>(lines);
}

}  // extern "C"
