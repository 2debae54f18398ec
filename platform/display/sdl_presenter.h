// Puts what changed of the screen into an SDL window. The window's own surface is used (on X11
// a shared-memory image, updated rectangle by rectangle), not a renderer: that loads no GL stack,
// costs no start-up, and each present costs only the pixels that changed. Where the window's
// size differs from the screen's, the screen is scaled, centred, with black bars: larger by
// whole-pixel sampling (no blurring), smaller by area averaging (area_scaler.h). When the surface has the screen's size and format it is lent for the
// screen's own pixels, and a present is only the update of what changed.
#pragma once

#include <string>
#include <vector>

#include "area_scaler.h"
#include "damage.h"
#include "display.h"
#include "letterbox.h"

// SDL's types, known here only by name: SDL is included by the display's .cpp files alone.
struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace win16::display {

class SdlPresenter {
public:
    SdlPresenter(SDL_Window* window, Size screen);
    ~SdlPresenter();  // where SDL_Rect is known
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Takes the window's surface; false with SDL's reason when the window has none.
    bool Start(std::string& error) { return Surface(&error); }

    // The window surface's pixels for the screen's, when they can be: the screen's size, its
    // format (0x00RRGGBB) and rows back to back. Null otherwise.
    uint32_t* Lend();
    // The lent pixels are no longer the window's (it changed size): the screen must move out
    // before the surface is made again.
    bool WantsScreenBack() const { return inLent_ && stale_; }

    void Attach(const Framebuffer& screen);
    // The window shows `view` of the screen, pixel for pixel (an empty view: the whole screen,
    // fitted).
    void SetView(const Rect& view);
    void Changed(const Rect& changed) { damage_.Add(changed, screen_); }
    // The window was exposed or resized: everything again, the bars too.
    void ChangedAll() { whole_ = true; }
    bool Pending() const { return whole_ || !damage_.Empty(); }

    // Puts every rectangle changed since the last present on the screen; nothing when nothing
    // changed. False (with SDL's reason in `error`) when the window has no surface.
    bool Present(std::string* error = nullptr);

private:
    bool Surface(std::string* error);
    bool PresentLent(std::string* error);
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
    Rect view_;
    bool averaged_ = false;  // smaller than the screen: through scaler_
    AreaScaler scaler_;
    std::vector<int> xFrom_, yFrom_;
    std::vector<uint32_t> row_;  // one converted row, for surfaces not in the screen's format
    std::vector<SDL_Rect> out_;
    void* lent_ = nullptr;  // the surface's pixels, lent for the screen's
    bool inLent_ = false;   // the attached screen is drawn in them
    bool stale_ = false;    // and they are no longer what the window shows
};

}  // namespace win16::display
