// Icons: 32 x 32 pictures with an AND mask, from RT_ICON resources or drawn by code for the
// system icons. DrawIcon keeps the screen where the mask is 1 and XORs the image in.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "device_rect.h"
#include "dib.h"
#include "draw_target.h"
#include "font.h"
#include "kernel/little_endian.h"
#include "objects.h"
#include "palette.h"

namespace win16::gdi {

namespace {

constexpr int kIconSize = 32;

struct IconCanvas {
    std::unique_ptr<IconObj> icon = std::make_unique<IconObj>();
    IconCanvas() {
        icon->image = Surface(kIconSize, kIconSize, 0);
        icon->mask.assign(kIconSize * kIconSize, 1);
    }
    void Paint(int x, int y, uint32_t color) {
        if (x < 0 || y < 0 || x >= kIconSize || y >= kIconSize) return;
        icon->image.Row(y)[x] = color;
        icon->mask[y * kIconSize + x] = 0;
    }
    // A disc of radius r (with a 1-pixel border) centred in the icon.
    void Disc(double r, uint32_t fill, uint32_t border) {
        for (int y = 0; y < kIconSize; ++y)
            for (int x = 0; x < kIconSize; ++x) {
                double d = std::hypot(x - 15.5, y - 15.5);
                if (d <= r) Paint(x, y, d > r - 1.2 ? border : fill);
            }
    }
    void Box(int l, int t, int r, int b, uint32_t color) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Paint(x, y, color);
    }
    // One glyph of the bold face, centred, in `color`.
    void Letter(char c, int height, uint32_t color, int yShift) {
        LOGFONT lf{};
        lf.lfHeight = static_cast<int16_t>(-height);
        lf.lfWeight = FW_BOLD;
        std::unique_ptr<FontObj> font = MakeFont(lf);
        const Glyph& g = font->face->GlyphFor(static_cast<unsigned char>(c));
        int ox = (kIconSize - g.width) / 2, oy = (kIconSize - g.rows) / 2 + yShift;
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.pixels[static_cast<size_t>(y) * g.width + x]) Paint(ox + x, oy + y, color);
    }
};

constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kYellow = 0xFFFF00, kBlue = 0x0000FF, kNavy = 0x000080;

std::unique_ptr<IconObj> DrawHand() {
    IconCanvas c;
    c.Disc(15.5, kRed, kBlack);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            bool onDiagonal = std::abs(x - y) <= 2 || std::abs(x + y - 31) <= 2;
            if (onDiagonal && std::hypot(x - 15.5, y - 15.5) <= 9.5) c.Paint(x, y, kWhite);
        }
    return std::move(c.icon);
}

std::unique_ptr<IconObj> DrawExclamation() {
    IconCanvas c;
    for (int y = 2; y < 30; ++y) {  // a triangle standing on its base
        double half = (y - 2) * 15.0 / 28.0;
        for (int x = 0; x < kIconSize; ++x) {
            double d = std::fabs(x - 15.5);
            if (d <= half + 0.5) c.Paint(x, y, (d > half - 1 || y == 29) ? kBlack : kYellow);
        }
    }
    c.Box(14, 10, 18, 22, kBlack);
    c.Box(14, 24, 18, 27, kBlack);
    return std::move(c.icon);
}

std::unique_ptr<IconObj> DrawAsterisk() {
    IconCanvas c;
    c.Disc(15.5, kWhite, kBlack);
    c.Box(14, 6, 18, 10, kBlue);   // the dot of the i
    c.Box(12, 12, 18, 14, kBlue);  // stem with its serifs
    c.Box(14, 14, 18, 24, kBlue);
    c.Box(12, 24, 20, 26, kBlue);
    return std::move(c.icon);
}

std::unique_ptr<IconObj> DrawQuestion() {
    IconCanvas c;
    c.Disc(15.5, kWhite, kBlack);
    c.Letter('?', 22, kBlue, 0);
    return std::move(c.icon);
}

std::unique_ptr<IconObj> DrawApplication() {
    IconCanvas c;
    c.Box(2, 4, 30, 28, kBlack);
    c.Box(3, 5, 29, 27, kWhite);
    c.Box(3, 5, 29, 9, kNavy);
    return std::move(c.icon);
}

struct SystemIconEntry {
    WORD id;
    std::unique_ptr<IconObj> (*draw)();
};
const SystemIconEntry kSystemIcons[] = {
    {32512, DrawApplication}, {32513, DrawHand}, {32514, DrawQuestion}, {32515, DrawExclamation}, {32516, DrawAsterisk},
};

}  // namespace

HICON SystemIcon(LPCSTR id) {
    if (!IS_INTRESOURCE(id)) return nullptr;
    WORD n = static_cast<WORD>(reinterpret_cast<uintptr_t>(id));
    static std::map<WORD, WORD> made;
    auto it = made.find(n);
    if (it != made.end() && Peek(it->second)) return WORD_HANDLE(HICON, it->second);
    for (const SystemIconEntry& e : kSystemIcons) {
        if (e.id != n) continue;
        std::unique_ptr<IconObj> icon = e.draw();
        icon->stock = true;
        WORD h = AddObject(std::move(icon));
        made[n] = h;
        return WORD_HANDLE(HICON, h);
    }
    return nullptr;
}

HICON CreateIconFromResourceBits(const uint8_t* data, size_t size) {
    if (!data || size < sizeof(BITMAPINFOHEADER)) return nullptr;
    DibInfo info;
    if (ReadAt<DWORD>(data) < sizeof(BITMAPINFOHEADER) || ReadAt<DWORD>(data) > size || !ParseDib(data, info) ||
        info.compression != BI_RGB || info.topDown)
        return nullptr;
    // The height counts the image and the mask.
    info.height /= 2;
    if (info.height <= 0 || info.width > 256 || info.height > 256) return nullptr;
    size_t colorBytes = ColorTableBytes(info, DIB_RGB_COLORS);
    size_t xorBytes = info.stride * info.height;
    size_t andStride = (static_cast<size_t>(info.width) + 31) / 32 * 4;
    size_t andBytes = andStride * info.height;
    size_t offset = info.headerSize + colorBytes;
    if (offset > size || xorBytes + andBytes > size - offset) return nullptr;
    auto icon = std::make_unique<IconObj>();
    icon->image = Surface(info.width, info.height, 0);
    uint32_t lut[256];
    PaletteObj none;
    BuildLut(info, DIB_RGB_COLORS, none, false, lut);
    ConvertRows(info, data + offset, 0, static_cast<UINT>(info.height), lut, false, icon->image, 0);
    const uint8_t* mask = data + offset + xorBytes;
    icon->mask.assign(static_cast<size_t>(info.width) * info.height, 0);
    for (int scan = 0; scan < info.height; ++scan) {
        const uint8_t* row = mask + andStride * scan;
        int y = info.height - 1 - scan;
        for (int x = 0; x < info.width; ++x) icon->mask[static_cast<size_t>(y) * info.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return WORD_HANDLE(HICON, AddObject(std::move(icon)));
}

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON hicon) {
    IconObj* icon = Lookup<IconObj>(hicon);
    Target t;
    if (!icon || !MakeTarget(hdc, t)) return FALSE;
    const Surface& img = icon->image;
    IRect box = t.Device(x, y, img.width, img.height);
    IRect touched;
    // At a palette depth the image's colours become the nearest static colours (16 at 4 bits).
    std::optional<Surface> device;
    if (Palettized() && !t.mono) {
        device.emplace(img.width, img.height, 0);
        ColorMatch match(DefaultPalette());
        for (size_t k = 0; k < img.pixels.size(); ++k) device->pixels[k] = match(img.pixels[k]);
    }
    const Surface& shown = device ? *device : img;
    for (const IRect& piece : t.Clip()) {
        IRect i = Intersect(piece, box);
        if (i.Empty()) continue;
        for (int py = i.top; py < i.bottom; ++py) {
            int iy = py - box.top;
            const uint32_t* src = shown.Row(iy) - box.left;
            const uint8_t* keep = icon->mask.data() + static_cast<size_t>(iy) * img.width - box.left;
            uint32_t* out = t.surface->Row(py);
            for (int px = i.left; px < i.right; ++px) {
                uint32_t v = (keep[px] ? out[px] : 0) ^ src[px];
                out[px] = t.mono ? ToMono(v) : v;
            }
        }
        UnionInto(touched, i);
    }
    NotifyScreen(t, touched);
    return TRUE;
}

BOOL WINAPI DestroyIcon(HICON hicon) {
    WORD h = HANDLE_WORD(hicon);
    GdiObject* o = Peek(h);
    if (!o || o->kind != ObjKind::Icon) {
        if (h) ++State().doubleDeletes;
        return FALSE;
    }
    if (o->stock) return TRUE;
    State().table.Remove(h);
    return TRUE;
}

}  // extern "C"
