// LoadBitmap and LoadIcon: the module's RT_BITMAP, RT_GROUP_ICON and RT_ICON resources.
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "dib.h"
#include "objects.h"
#include "kernel/little_endian.h"
#include "kernel/kernel.h"

namespace win16::gdi {

namespace {

std::string ResourceKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// The RT_ICON id of the best image in an RT_GROUP_ICON directory: 32 x 32 first, then the
// most colours that a DIB of 1, 4, 8 or 24 bits holds. 0 when none fits.
WORD BestIconId(const uint8_t* dir, size_t size) {
    if (size < 6 || ReadAt<WORD>(dir + 2) != 1) return 0;
    WORD count = ReadAt<WORD>(dir + 4);
    WORD best = 0;
    int bestScore = -1;
    for (WORD i = 0; i < count; ++i) {
        size_t at = 6 + static_cast<size_t>(i) * 14;
        if (at + 14 > size) break;
        int w = dir[at], h = dir[at + 1];
        int bits = ReadAt<WORD>(dir + at + 6);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24) continue;
        int score = (w == 32 && h == 32 ? 100 : 0) + bits;
        if (score > bestScore) {
            bestScore = score;
            best = ReadAt<WORD>(dir + at + 12);
        }
    }
    return best;
}

}  // namespace

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

HBITMAP WINAPI LoadBitmap(HINSTANCE hinst, LPCSTR lpszBitmap) {
    if (!hinst || !lpszBitmap) return nullptr;  // no predefined OBM_ bitmaps
    std::optional<win16::kernel::ResourceData> res = win16::kernel::FindResourceData(RT_BITMAP, lpszBitmap);
    DibInfo info;
    const uint8_t* bits = nullptr;
    if (!res || !ParsePackedDib(res->data, res->size, info, bits)) return nullptr;
    WORD h = NewBitmap(info.width, info.height, false);
    if (!h) return nullptr;
    auto* bm = static_cast<BitmapObj*>(Peek(h));
    uint32_t lut[256];
    PaletteObj none;
    BuildLut(info, DIB_RGB_COLORS, none, false, lut);
    // At a palette depth the bitmap holds the nearest of the static colours.
    std::optional<ColorMatch> match;
    if (Palettized()) {
        DeviceLut(info, DIB_RGB_COLORS, DefaultPalette(), lut);
        match.emplace(DefaultPalette());
    }
    if (info.compression == BI_RGB) {
        ConvertRows(info, bits, 0, static_cast<UINT>(info.height), lut, false, bm->Pixels(), 0);
        if (match && info.bitCount == 24) MatchRows(info, 0, static_cast<UINT>(info.height), bm->Pixels(), 0, *match);
    } else
        ConvertRle(info, bits, 0, static_cast<UINT>(info.height), lut, false, bm->Pixels(), 0, 0);
    return WORD_HANDLE(HBITMAP, h);
}

HICON WINAPI LoadIcon(HINSTANCE hinst, LPCSTR pszicon) {
    if (!pszicon) return nullptr;
    if (!hinst) return SystemIcon(pszicon);
    // As on Windows, loading the same icon again gives the same handle while it lives.
    static std::map<std::string, WORD> loaded;
    std::string key = ResourceKey(pszicon);
    if (auto it = loaded.find(key); it != loaded.end() && Peek(it->second)) return WORD_HANDLE(HICON, it->second);
    std::optional<win16::kernel::ResourceData> dir = win16::kernel::FindResourceData(RT_GROUP_ICON, pszicon);
    if (!dir) return nullptr;
    WORD id = BestIconId(dir->data, dir->size);
    if (!id) return nullptr;
    std::optional<win16::kernel::ResourceData> image = win16::kernel::FindResourceData(RT_ICON, MAKEINTRESOURCE(id));
    if (!image) return nullptr;
    HICON icon = CreateIconFromResourceBits(image->data, image->size);
    if (icon) loaded[key] = HANDLE_WORD(icon);
    return icon;
}

}  // extern "C"
