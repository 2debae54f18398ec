// The saver's hold on a real desktop: the screen's window on the primary monitor, a black cover
// on every other monitor, and the keyboard and pointer held while it runs.
//
// On X11 the saver's windows are override-redirect windows placed by the saver itself, as X
// screen savers and lockers make theirs: no window manager frames, moves or resizes them, so the
// screen lies exactly on its monitor from the first event on (no travel the pointer did not
// make), twm and other managers without full-screen support are covered the same, and a window
// manager's close button or Alt+Tab cannot touch them. The keyboard and the pointer are grabbed
// (XGrabKeyboard, XGrabPointer), so the window manager's own key bindings (Alt+Tab, Alt+F4)
// come to the saver as key presses and no other client can grab the keyboard; the pointer is
// kept on the primary monitor, so that the cursor is always exactly where the pointer is. The
// root window's news is watched, as lockers watch it: when another window (a notification, an
// override-redirect popup, a window raised) comes over the saver's, they are raised again and
// take the input focus back, at most a few times a second, so that a compositor's window
// manager that raises its own again gets no loop. A focus change alone takes nothing back but
// the grabs (SDL lets go of them at each). When the screen changes (RandR), the windows follow
// its monitors: the screen's window on the primary, covers on the others and over any part of
// the screen no monitor shows.
// Elsewhere (Wayland) the windows are SDL full-screen windows, one per monitor, with SDL's grabs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display.h"

// SDL's types, known here only by name: SDL is included by the display's .cpp files alone.
struct SDL_Window;
union SDL_Event;

namespace win16::display {

// The desktop's monitors, the primary first: SDL's display list, or the X server's Xinerama
// heads where SDL knows fewer (Xinerama without RandR), in desktop pixels.
std::vector<Rect> DesktopMonitors();

// The pointer relative to `window`, asked of the X server: true where the pointer is on the
// window's X screen. False without X11.
bool X11PointerInWindow(SDL_Window* window, int& x, int& y);

// Whether SDL's pump would find anything on `window`'s X connection: events Xlib holds or bytes
// the server sent. A paced frame asks before pumping, which costs more than a frame's present
// when nothing came. True where the window is not an X11 one (only the pump can tell there).
bool X11EventsWaiting(SDL_Window* window);

// A window handed in: SDL hears of its changes of size and its exposures, as of its own
// windows (it asks for none of a window it did not make). Nothing without X11.
void X11FollowWindow(SDL_Window* window);

// Where `window` lies on the desktop (its X screen's root), in desktop pixels. False without X11.
bool X11WindowOnDesktop(SDL_Window* window, Rect& where);

// The size a window handed in shows the screen at: a window smaller than the monitor it lies on
// (a settings preview) shows that monitor's whole screen in miniature, as the saver would show
// it there; one at least as large shows a screen of its own size.
void ScreenForWindow(SDL_Window* window, int& width, int& height);

// A window of the saver's that covers monitor `index` of DesktopMonitors() (its `bounds`):
// on X11 override-redirect and placed there, elsewhere full screen on that display. Null with
// SDL's error when it cannot be made.
SDL_Window* CreateSaverWindow(const Rect& bounds, int index, const char* title);

class DesktopHold {
public:
    // Covers every monitor but the first black and holds the keyboard and pointer for
    // `screenWindow`, the saver's window on the first monitor.
    explicit DesktopHold(SDL_Window* screenWindow, const std::vector<Rect>& monitors);
    ~DesktopHold();
    DesktopHold(const DesktopHold&) = delete;
    DesktopHold& operator=(const DesktopHold&) = delete;

    // Events that concern the hold: a cover to repaint. True when the event was the hold's alone.
    bool Handle(const SDL_Event& e);

    // Takes the grabs again after a batch of events, where SDL let go of them (see Watch), and
    // tries again for a grab another client held when it was asked for (a second saver's, which
    // gives up and ends); true while one is still missing, so the display comes back soon.
    bool Retake();
    static constexpr int kRetakeMs = 100;

    // Does what the desktop's news since the last call asks for: the windows laid out again on
    // a screen that changed, raised again over a window that came over them (at a bounded
    // rate, so that a window manager that raises its own again is not fought).
    void Tick();
    // When Tick has something to do that waits (a raise held back by the rate), in SDL ticks.
    std::optional<uint32_t> Due() const;
    // True once after the screen's window was laid out again: the pointer's place in it
    // changed without the pointer moving.
    bool TakeScreenChange() { return std::exchange(screenChanged_, false); }
    // On X11, where the saver's windows are its own to place.
    bool X11() const { return x11_; }
    // On XWayland, until the compositor's window manager has made the windows full screen (and a
    // moment after): the window moves under the pointer as it is placed, which is no travel.
    bool Settling() const;

private:
    static int Watch(void* self, SDL_Event* e);  // an SDL_EventFilter
    void Paint(SDL_Window* cover);
    void Keep();
    void Grab();
    std::vector<Rect> Covers(const std::vector<Rect>& monitors) const;
    void LayOut(const std::vector<Rect>& monitors);
    void Follow(SDL_Window* cover);

    SDL_Window* screen_ = nullptr;
    std::vector<SDL_Window*> covers_;
    std::vector<Rect> monitors_;  // as laid out: the screen's first, then the covers'
    bool x11_ = false;
    bool keyboardHeld_ = false;
    bool pointerHeld_ = false;
    int randrEvents_ = -1;      // RandR's first event code
    bool restacked_ = false;    // another window may lie over ours
    bool screenMoved_ = false;  // the screen or its monitors changed
    bool screenChanged_ = false;
    bool xwayland_ = false;     // managed full-screen windows, not override-redirect ones
    bool stateChanged_ = false; // a window manager may have changed our windows' state
    int fullScreenAsks_ = 0;
    std::optional<uint32_t> fullScreenAt_;  // when every window was seen full screen
    Rect screenSize_;  // the root's, as last laid out
    uint32_t lastRaise_ = 0, nextRaise_ = 0, raiseGap_ = 0;
    void GrabAgain();
    static constexpr int kMostOwnRegrabs = 4;
    bool ownCrossing_ = false;  // a grab of ours just moved the pointer into our window
    int ownRegrabs_ = 0;        // grabs taken again at once after such a crossing, this batch
    bool regrab_ = false;  // SDL let go of the grabs while handling the last batch of events
};

}  // namespace win16::display
