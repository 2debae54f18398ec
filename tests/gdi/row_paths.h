// The conversion tests run their cases once for every way of converting rows this processor has,
// and compare each way's pixels byte for byte with those of the plain loops.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/row_converters.h"
#include "win16.h"

namespace win16::test {

struct RowPathSet {
    unsigned paths;
    std::string name;
};

// The plain loops first; then each path the processor has alone, and with the streamed stores;
// then all of them, as a conversion takes them by default.
inline std::vector<RowPathSet> RowPathSets() {
    std::vector<RowPathSet> sets{{0, "plain"}};
    const unsigned have = gdi::ProcessorRowPaths();
    for (unsigned path = 1; path <= gdi::kEveryRowPath; path <<= 1) {
        if (!(have & path)) continue;
        sets.push_back({path, gdi::RowPathName(path)});
        if (path != gdi::kRowStream && (have & gdi::kRowStream))
            sets.push_back({path | gdi::kRowStream, std::string(gdi::RowPathName(path)) + "+stream"});
    }
    sets.push_back({have, "all"});
    return sets;
}

// Conversions take only the paths given while it lives; then those they took before.
class RowPathsAllowed {
public:
    explicit RowPathsAllowed(unsigned paths) : before_(gdi::AllowedRowPaths()) { gdi::AllowRowPaths(paths); }
    ~RowPathsAllowed() { gdi::AllowRowPaths(before_); }
    RowPathsAllowed(const RowPathsAllowed&) = delete;
    RowPathsAllowed& operator=(const RowPathsAllowed&) = delete;

private:
    unsigned before_;
};

// The pixels (0x00RRGGBB, top row first) of the w x h bitmap selected into `dc`, copied onto a
// screen of that size for the while; the screen attached before is attached again.
inline std::vector<uint32_t> BitmapPixels(HDC dc, int w, int h) {
    gdi::Surface* before = gdi::Screen();
    gdi::Surface copy(w, h, 0xABCDEF);
    gdi::AttachScreen(&copy);
    HDC screenDC = gdi::CreateScreenDC(POINT{0, 0}, {RECT{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)}});
    EXPECT_TRUE(BitBlt(screenDC, 0, 0, w, h, dc, 0, 0, SRCCOPY));
    gdi::DestroyScreenDC(screenDC);
    gdi::SettleScreen();
    std::vector<uint32_t> pixels(copy.pixels.begin(), copy.pixels.end());
    gdi::AttachScreen(before);
    return pixels;
}

// The first pixel where `got` differs from `plain`, as "x,y: got G, plain P"; empty when none does.
inline std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& plain, int w) {
    if (got.size() != plain.size()) return "sizes differ";
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != plain[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "%d,%d: got %06X, plain %06X", static_cast<int>(i % w),
                          static_cast<int>(i / w), got[i], plain[i]);
            return text;
        }
    return {};
}

}  // namespace win16::test
