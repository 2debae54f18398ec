// What the saver-side tests share: a plain window to draw on in-process, the program's loader
// state set up as the slideshow window would set it, copies of the screen and of DibBuffer, and
// pictures made by ImageMagick with their pixels as ImageMagick itself decodes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "gdi/surface.h"
#include "kernel/kernel.h"
#include "saver/saver.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "support/headless_session.h"
#include "support/imagemagick.h"
#include "support/images.h"
#include "support/temp_dir.h"
#include "win16.h"

namespace win16::test {

// The renderer's generator as the program's documentation gives it, written out here to find
// seeds: the reveal a seed gives, and the first seed that gives `reveal`.
inline int RevealForSeed(uint16_t seed) {
    uint32_t state = seed;
    state = state * 214013u + 2531011u;
    return static_cast<int>(((state >> 16) & 0x7FFF) % 5);
}

inline uint16_t SeedFor(int reveal) {
    for (uint32_t s = 0; s <= 0xFFFF; ++s)
        if (RevealForSeed(static_cast<uint16_t>(s)) == reveal) return static_cast<uint16_t>(s);
    return 0;
}

// Moves the virtual clock on to the next moment whose low 16 bits are `seed`, so that the next
// picture is revealed as that seed picks.
inline void SetClockLowBits(uint16_t seed) {
    uint32_t now = win16::kernel::Now();
    uint32_t target = (now & 0xFFFF0000u) | seed;
    if (target < now) target += 0x10000;
    win16::kernel::AdvanceClockTo(target);
    ASSERT_EQ(GetCurrentTime() & 0xFFFF, seed);
}

inline LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A black popup covering the screen, of a class of the test's own (the loader only draws on it).
inline HWND MakePlainWindow() {
    static const char kClass[] = "SaverTestPlain";
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = win16::kernel::ModuleInstance();
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = kClass;
    RegisterClass(&wc);  // a second session registers it again: USER starts afresh
    HWND hwnd = CreateWindowEx(0, kClass, "", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, win16::kernel::ModuleInstance(), nullptr);
    // Painted once now, so that the renderer's UpdateWindow finds nothing left to erase.
    if (hwnd) UpdateWindow(hwnd);
    return hwnd;
}

inline void PaintBlack(HWND hwnd) {
    HDC hdc = GetDC(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(hdc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(hwnd, hdc);
}

// The screen as the loader's own message would look: TextOut at (10, 10) of a fresh window DC,
// with the DC's defaults, on black.
inline win16::gdi::Surface ExpectedText(win16::test::HeadlessSession& session, HWND hwnd, const std::string& text) {
    PaintBlack(hwnd);
    HDC hdc = GetDC(hwnd);
    TextOut(hdc, 10, 10, text.c_str(), static_cast<int>(text.size()));
    ReleaseDC(hwnd, hdc);
    win16::gdi::Surface expected = session.Screen();
    PaintBlack(hwnd);
    return expected;
}

inline bool SameScreen(const win16::gdi::Surface& a, const win16::gdi::Surface& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// The loader's part of the slideshow window's state, as WM_CREATE leaves it.
inline void ResetLoader() {
    for (auto& entry : BitmapTable) entry[0] = '\0';
    NextSlot = 0;
    SlideTimer = 0;
    ImageLoaded = 0;
    ImagePalette = nullptr;
    IndexTable = nullptr;
    DibBuffer = GlobalAlloc(GMEM_MOVEABLE, 1064);
}

inline void FreeLoader() {
    if (ImagePalette) DeleteObject((HGDIOBJ)ImagePalette);
    if (IndexTable) GlobalFree(IndexTable);
    if (DibBuffer) GlobalFree(DibBuffer);
    ImagePalette = nullptr;
    IndexTable = nullptr;
    DibBuffer = nullptr;
}

// A headless session with a plain window on a 640 x 480 screen and the loader's state as the
// slideshow window's WM_CREATE leaves it; released after each test.
class LoaderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = MakePlainWindow();
        ASSERT_NE(window_, nullptr);
        ResetLoader();
        ASSERT_NE(DibBuffer, nullptr);
        ScreenWidth = 640;
        ScreenHeight = 480;
    }
    void TearDown() override { FreeLoader(); }

    win16::test::HeadlessSession session_;
    HWND window_ = nullptr;
};

// DibBuffer's bytes, the whole block.
inline std::vector<uint8_t> DibBytes() {
    std::vector<uint8_t> bytes(GlobalSize(DibBuffer));
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(DibBuffer));
    if (p && !bytes.empty()) std::memcpy(bytes.data(), p, bytes.size());
    GlobalUnlock(DibBuffer);
    return bytes;
}

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// BITMAPINFOHEADER field offsets.
enum : size_t { kBiSize = 0, kBiWidth = 4, kBiHeight = 8, kBiBitCount = 14, kBiSizeImage = 20, kBiClrUsed = 32 };

// 0x00RRGGBB colours that are all different, for colour tables.
inline std::vector<uint32_t> DistinctColours(unsigned n, unsigned salt = 0) {
    std::vector<uint32_t> c;
    for (unsigned i = 0; i < n; ++i)
        c.push_back(((i * 37 + 11 + salt) & 0xFF) << 16 | ((i * 91 + 3 + salt * 7) & 0xFF) << 8 | ((255 - i) & 0xFF));
    return c;
}

// Bytes that differ from one position to the next, for pixel bits.
inline std::vector<uint8_t> PatternBytes(size_t count, unsigned seed = 1) {
    std::vector<uint8_t> b(count);
    uint32_t s = seed * 2654435761u + 12345;
    for (size_t i = 0; i < count; ++i) {
        s = s * 1103515245u + 12345;
        b[i] = static_cast<uint8_t>(s >> 16);
    }
    return b;
}

// An honest picture: full colour table for 1, 4 and 8 bits, exact rows, biClrUsed and
// biSizeImage left 0 as many files leave them.
inline win16::test::BmpFile HonestBmp(int width, int height, uint16_t bitCount, unsigned seed = 1) {
    win16::test::BmpFile bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bitCount = bitCount;
    if (bitCount != 24) bmp.palette = DistinctColours(1u << bitCount, seed);
    bmp.bits = PatternBytes(win16::test::DibStride(width, bitCount) * height, seed);
    bmp.sizeImage = 0;
    bmp.clrUsed = 0;
    return bmp;
}

inline std::string Bytes(const win16::test::BmpFile& bmp) {
    std::vector<uint8_t> b = win16::test::EncodeBmp(bmp);
    return std::string(b.begin(), b.end());
}

// A picture made by ImageMagick, and its pixels top row first as ImageMagick decodes the file.
struct EncodedPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

inline bool DecodeWithImageMagick(const std::string& path, int width, int height, EncodedPicture& out) {
    std::string rgb;
    if (win16::test::RunImageMagick({path, "-depth", "8", "rgb:-"}, &rgb) != 0) return false;
    if (rgb.size() != static_cast<size_t>(width) * height * 3) return false;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = static_cast<uint8_t>(rgb[3 * i]) << 16 | static_cast<uint8_t>(rgb[3 * i + 1]) << 8 |
                        static_cast<uint8_t>(rgb[3 * i + 2]);
    return true;
}

// Reads the BITMAPINFOHEADER fields a test wants to confirm about a file ImageMagick wrote.
inline void BmpHeader(const std::string& path, uint16_t& bitCount, uint32_t& compression) {
    std::string data;
    win16::test::ReadWholeFile(path, data);
    std::vector<uint8_t> b(data.begin(), data.end());
    bitCount = b.size() >= 54 ? Le16(b, 14 + kBiBitCount) : 0;
    compression = b.size() >= 54 ? Le32(b, 14 + 16) : 0xFFFFFFFF;
}

// The pixels of the screen in a rectangle compared with a picture placed at (x, y); counts the
// pixels that differ (clipped to the screen).
inline long DifferingPixels(const win16::gdi::Surface& screen, const EncodedPicture& pic, int x, int y) {
    long differ = 0;
    for (int row = 0; row < pic.height; ++row) {
        int sy = y + row;
        if (sy < 0 || sy >= screen.height) continue;
        for (int col = 0; col < pic.width; ++col) {
            int sx = x + col;
            if (sx < 0 || sx >= screen.width) continue;
            if (screen.Row(sy)[sx] != pic.pixels[static_cast<size_t>(row) * pic.width + col]) ++differ;
        }
    }
    return differ;
}

// Pixels of the screen outside a rectangle that are not black.
inline long LitPixelsOutside(const win16::gdi::Surface& screen, int left, int top, int right, int bottom) {
    long lit = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if ((x < left || x >= right || y < top || y >= bottom) && screen.Row(y)[x] != 0) ++lit;
    return lit;
}

}  // namespace win16::test
