// Where pixels live: a large bitmap's on a 2 MB boundary (a smaller one's on a 4 KB one) and the screen's kScreenLead after one,
// kept through the moves and copies that displays and bitmaps make, and contents unaffected.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "gdi/surface.h"

namespace {

using win16::gdi::kLargePage;
using win16::gdi::kScreenLead;
using win16::gdi::Surface;

uintptr_t Address(const Surface& s) { return reinterpret_cast<uintptr_t>(s.pixels.data()); }

TEST(PixelPlacement, LargeArraysStartWhereCopiesBetweenThemRunFast) {
    Surface bitmap(1920, 1080, 7);
    EXPECT_EQ(Address(bitmap) % kLargePage, 0u);
    Surface screen = Surface::Screen(1920, 1080);
    EXPECT_EQ(Address(screen) % kLargePage, kScreenLead);

    // The SDL display assigns a new screen over its old one when the window is made.
    Surface display(1, 1);
    display = Surface::Screen(800, 600, 5);  // under 2 MB: placed within a 4 KB page
    EXPECT_EQ(Address(display) % 4096, kScreenLead % 4096);
    EXPECT_EQ(display.pixels.size(), 800u * 600u);
    EXPECT_EQ(display.Row(599)[799], 5u);

    Surface copy = screen;
    EXPECT_EQ(Address(copy) % kLargePage, kScreenLead);
    copy = bitmap;
    EXPECT_EQ(Address(copy) % kLargePage, 0u);
    EXPECT_EQ(copy.pixels, bitmap.pixels);

    // Small arrays are ordinary ones, and every size from tiny to large holds what it was given.
    for (int w : {1, 3, 100, 200, 1024}) {
        Surface s(w, w, 0xABCDEF);
        ASSERT_EQ(s.pixels.size(), static_cast<size_t>(w) * w);
        ASSERT_EQ(s.Row(w - 1)[w - 1], 0xABCDEFu);
    }
}

}  // namespace
