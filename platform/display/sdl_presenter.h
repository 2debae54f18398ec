// Puts what changed of the screen into an SDL window. The window's own surface is used (on X11
// a shared-memory image, updated rectangle by rectangle), not a renderer: that loads no GL stack,
// costs no start-up, and each present costs only the pixels that changed. Where the window's
// size differs from the screen's, the screen is scaled by whole-pixel sampling (no blurring),
// centred, with black bars.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "damage.h"
#include "display.h"
#include "letterbox.h"

namespace win16::display {

class SdlPresenter {
public:
    SdlPresenter(SDL_Window* window, Size screen);

    // Takes the window's surface; false with SDL's reason when the window has none.
    bool Start(std::string& error) { return Surface(&error); }

    void Attach(const Framebuffer& screen);
    void Changed(const Rect& changed) { damage_.Add(changed, screen_); }
    // The window was exposed or resized: everything again, the bars too.
    void ChangedAll() { whole_ = true; }
    bool Pending() const { return whole_ || !damage_.Empty(); }

    // Puts every rectangle changed since the last present on the screen; nothing when nothing
    // changed. False (with SDL's reason in `error`) when the window has no surface.
    bool Present(std::string* error = nullptr);

private:
    bool Surface(std::string* error);
    void Place(int surfaceWidth, int surfaceHeight);
    // The window surface's pixels that show a rectangle of the screen.
    Rect ToWindow(const Rect& r) const;
    void Copy(const Rect& r, const Rect& out);

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;
    Size screen_;
    Framebuffer fb_;
    Damage damage_;
    bool whole_ = true;
    // The screen's place in the window surface, and the screen pixel each window pixel shows.
    int ox_ = 0, oy_ = 0, dw_ = 0, dh_ = 0;
    int surfaceW_ = 0, surfaceH_ = 0;
    bool identity_ = true;
    std::vector<int> xFrom_, yFrom_;
    std::vector<uint32_t> row_;  // one converted row, for surfaces not in the screen's format
    std::vector<SDL_Rect> out_;
};

}  // namespace win16::display
