// Shared pieces of the GDI tests: a screen surface with a DC on it, memory DCs, and packed DIBs
// built from a grid of colour indices (top row first) so that expectations come from the grid.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bmp/bmp_writer.h"
#include "gdi/gdi.h"
#include "win16.h"

namespace win16::test {

inline HGDIOBJ Obj(HBITMAP h) { return reinterpret_cast<HGDIOBJ>(h); }
inline HGDIOBJ Obj(HBRUSH h) { return reinterpret_cast<HGDIOBJ>(h); }
inline HGDIOBJ Obj(HPEN h) { return reinterpret_cast<HGDIOBJ>(h); }
inline HGDIOBJ Obj(HFONT h) { return reinterpret_cast<HGDIOBJ>(h); }
inline HGDIOBJ Obj(HPALETTE h) { return reinterpret_cast<HGDIOBJ>(h); }

// Surface pixel of an RGB() value.
inline uint32_t Px(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }

class ScreenTest : public ::testing::Test {
protected:
    static constexpr int kW = 64, kH = 48;
    win16::gdi::Surface screen{kW, kH, 0x123456};
    HDC sdc = nullptr;

    void SetUp() override {
        win16::gdi::AttachScreen(&screen);
        sdc = win16::gdi::CreateScreenDC(POINT{0, 0}, {RECT{0, 0, kW, kH}});
    }
    void TearDown() override {
        win16::gdi::DestroyScreenDC(sdc);
        win16::gdi::AttachScreen(nullptr);
    }
    uint32_t At(int x, int y) const { return screen.Row(y)[x]; }
    // Every screen pixel outside [l, r) x [t, b) still has the fill colour.
    void ExpectUntouchedOutside(int l, int t, int r, int b, uint32_t fill = 0x123456) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (x < l || x >= r || y < t || y >= b) {
                    ASSERT_EQ(At(x, y), fill) << "at " << x << "," << y;
                }
    }
};

// A memory DC with a colour bitmap selected into it.
struct MemoryBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    MemoryBitmap(HDC compatible, int w, int h, bool mono = false) {
        dc = CreateCompatibleDC(compatible);
        bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(compatible, w, h);
        old = SelectObject(dc, Obj(bitmap));
    }
    ~MemoryBitmap() {
        SelectObject(dc, old);
        DeleteObject(Obj(bitmap));
        DeleteDC(dc);
    }
    uint32_t At(int x, int y) const {
        COLORREF c = GetPixel(dc, x, y);
        return Px(GetRValue(c), GetGValue(c), GetBValue(c));
    }
};

struct Rgb {
    uint8_t r, g, b;
};

// A packed DIB: header, colour table (RGBQUADs or WORD indices), and separately the bits.
struct Dib {
    std::vector<uint8_t> info;  // BITMAPINFOHEADER + table
    std::vector<uint8_t> bits;
    BITMAPINFO* bmi() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
    BITMAPINFOHEADER& header() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
};

inline Dib MakeHeader(int w, int h, int bits, int clrUsed, DWORD compression = BI_RGB) {
    Dib d;
    d.info.resize(sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof(BITMAPINFOHEADER);
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<WORD>(bits);
    hdr.biCompression = compression;
    hdr.biClrUsed = static_cast<DWORD>(clrUsed);
    std::memcpy(d.info.data(), &hdr, sizeof hdr);
    return d;
}

inline void AddColors(Dib& d, const std::vector<Rgb>& colors) {
    for (const Rgb& c : colors) {
        d.info.push_back(c.b);
        d.info.push_back(c.g);
        d.info.push_back(c.r);
        d.info.push_back(0);
    }
}

inline void AddIndices(Dib& d, const std::vector<WORD>& indices) {
    for (WORD i : indices) {
        d.info.push_back(static_cast<uint8_t>(i));
        d.info.push_back(static_cast<uint8_t>(i >> 8));
    }
}

// Packs grid[y][x] (top row first) into rows of `bits` bits, bottom-up unless topDown.
// For 24 bits the grid holds 0xRRGGBB values.
inline std::vector<uint8_t> PackRows(const std::vector<std::vector<uint32_t>>& grid, int bits, bool topDown) {
    int h = static_cast<int>(grid.size()), w = static_cast<int>(grid[0].size());
    return bmp::PackRows(w, h, bits, [&](int x, int y) { return grid[y][x]; }, topDown);
}

}  // namespace win16::test
