// The screen's surface: made at the display's size in GDI's own memory or in memory the display
// lends, moved out of lent memory whole when the display takes it back, or a caller's surface
// attached for GDI's own tests.
#include <algorithm>
#include <utility>

#include "draw_target.h"
#include "objects.h"
#include "palette.h"
#include "pixel_pool.h"

namespace win16::gdi {

Surface& CreateScreen(int width, int height, int bits, uint32_t* lent) {
    GdiState& s = State();
    LandHeld(nullptr);
    s.screen = nullptr;
    s.ownScreen.reset();  // the old screen's memory goes before the new one's is taken
    SetScreenBits(bits);
    if (Palettized()) lent = nullptr;
    s.ownScreen = std::make_unique<Surface>(lent ? Surface::LentScreen(width, height, lent) : Surface::Screen(width, height));
    s.screen = s.ownScreen.get();
    s.bitmapLead = lent ? BitmapLead(reinterpret_cast<uintptr_t>(lent)) : 0;
    // The first picture's memory now, while the banner shows, not between the wipe and the reveal.
    KeepAhead(static_cast<size_t>(width) * static_cast<size_t>(height), s.bitmapLead);
    return *s.screen;
}

Surface* KeepScreen() {
    GdiState& s = State();
    LandHeld(nullptr);
    if (s.screen && s.screen->Lent()) {
        auto own = std::make_unique<Surface>(Surface::Screen(s.screen->width, s.screen->height));
        std::copy(s.screen->pixels.begin(), s.screen->pixels.end(), own->pixels.begin());
        s.ownScreen = std::move(own);
        s.screen = s.ownScreen.get();
        s.bitmapLead = 0;
    }
    return s.screen;
}

void AttachScreen(Surface* screen, int bits) {
    GdiState& s = State();
    SetScreenBits(bits);
    LandHeld(nullptr);
    s.screen = screen;
    if (screen != s.ownScreen.get()) s.ownScreen.reset();
}

Surface* Screen() {
    Settle(State().screen);  // the caller may read the pixels
    return State().screen;
}

void SettleScreen() { Settle(State().screen); }

const uint32_t* HardwareColors() { return Palettized() ? State().colors.hardware.data() : nullptr; }

}  // namespace win16::gdi
