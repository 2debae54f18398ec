// Where pixels live: a large bitmap's on a 2 MB boundary (a smaller one's on a 4 KB one) and the screen's kScreenLead after one,
// kept through the moves and copies that displays and bitmaps make, and contents unaffected.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "gdi/surface.h"

namespace {

using win16::gdi::BitmapLead;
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

// A display's memory lent for the screen is used as it is and never freed here; a copy of that
// screen has memory of its own. Bitmaps then start so that the screen lies kScreenLead after
// them within a page, as it does after bitmaps of lead 0 when GDI places it.
TEST(PixelPlacement, ALentScreenIsUsedInPlaceAndBitmapsArePlacedBeforeIt) {
    std::vector<uint32_t> memory(640 * 480 + 1024, 9u);
    uint32_t* lent = memory.data() + (4096 - reinterpret_cast<uintptr_t>(memory.data()) % 4096) / 4;
    {
        Surface screen = Surface::LentScreen(640, 480, lent);
        EXPECT_EQ(screen.pixels.data(), lent);
        EXPECT_TRUE(screen.Lent());
        EXPECT_EQ(lent[640 * 480 - 1], 0u) << "a new screen is black";
        Surface copy = screen;
        EXPECT_NE(copy.pixels.data(), lent);
        EXPECT_FALSE(copy.Lent());
        copy.Row(0)[0] = 1;
        EXPECT_EQ(lent[0], 0u);
    }  // gone without freeing what was lent (AddressSanitizer would stop here)

    const uintptr_t at = reinterpret_cast<uintptr_t>(lent);
    Surface bitmap(1920, 1080, 0, BitmapLead(at));
    EXPECT_EQ((at - Address(bitmap)) % 4096, kScreenLead % 4096);
    EXPECT_EQ(BitmapLead(Address(Surface::Screen(1920, 1080))), 0u);
}

}  // namespace
