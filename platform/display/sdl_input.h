// SDL's keyboard and pointer as display events.
//
// Keys: a key press and the text it types are one key-down carrying the character, so the
// character goes where the key went. The text SDL reports for a key press is queued behind the
// key-down (the X11 and Wayland backends push both while reading one key event; an input method
// completing a composition sends its own), so the key-down takes the first text event before the
// next key press; the control keys, which SDL reports no text for, and Alt's mnemonics take their
// character from the keyboard model. The text is the layout's (AltGr, dead keys, compose, input
// methods), converted once to the Windows character set. Text that follows no key press (an input
// method's) arrives as presses of kVkPacket. Every key press is a key-down, with a code of its
// own, the code of the US key in its place, or 0xFF.
//
// Pointer: the pointer's place on the desktop is mapped into the screen's pixels through the
// window's size and the letterbox of the screen in it, and its travel from one reading to the
// next is reported; USER alone keeps where the cursor is. The position of an SDL event is never
// used: it can be stale (taken before the window manager moved the window) or scaled for a
// window size that changed since. Instead, motion marks the pointer as moved, and the position is
// asked for when the motion is reported: from the desktop where a probe can ask it (X11), else
// from SDL's mouse state, else from SDL's global mouse state.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "display.h"
#include "letterbox.h"

// SDL's types, known here only by name: SDL is included by the display's .cpp files alone.
struct SDL_Window;
struct SDL_KeyboardEvent;
union SDL_Event;

namespace win16::display {

class SdlInput {
public:
    // Where the pointer is, in the coordinates of `window` (points); false when it cannot say.
    using PointerProbe = std::function<bool(SDL_Window* window, int& x, int& y)>;

    SdlInput(SDL_Window* window, int screenWidth, int screenHeight);

    void SetProbe(PointerProbe probe) { probe_ = std::move(probe); }

    // Turns an input event into display events; false when `e` is not an input event.
    bool Take(const SDL_Event& e, std::deque<Event>& out);

    // The window moved or changed size under the pointer: its place on the screen may differ.
    void WindowChanged() { moved_ = true; }
    // The window shows `view` of the screen, pixel for pixel (empty: the whole screen, fitted).
    void SetView(const Rect& view) {
        view_ = view;
        moved_ = true;
    }

    // The pointer entered the window. Where the driver has no desktop coordinates (Wayland), an
    // enter says only where the pointer is now, and a compositor may send one while the pointer
    // rests (when the window is shown or resized): the cursor stays where USER has it, and only
    // the motion after it moves the cursor.
    void Entered() {
        moved_ = true;
        if (!globalState_) origin_ = true;
    }

    // The pointer's place in the screen changed without the pointer being moved (the window
    // handed in was resized under it, the desktop's screen changed and the server put the
    // pointer back inside): the cursor stays where it was, and only motion from the pointer's
    // new place on moves it.
    void Rebase();

    // Reports the pointer's gathered motion as its travel in screen pixels, if it travelled.
    // Called after a batch of events is read, and before any other input.
    void Flush(std::deque<Event>& out);

    // Where the pointer is as USER starts, in screen pixels; false when nobody can say, or when
    // an enter made this reading only the place motion is measured from.
    bool Pointer(int& x, int& y);

    // The program put the cursor at (x, y): the pointer goes there, and reading it back there
    // reports no motion even where several screen pixels share one desktop pixel.
    void Warp(int x, int y);

private:
    bool WindowPointer(int& x, int& y);
    bool Read(int& x, int& y);
    Letterbox Place() const;
    void KeyDown(const SDL_KeyboardEvent& key, std::deque<Event>& out);
    void KeyUp(const SDL_KeyboardEvent& key, std::deque<Event>& out);
    std::string TextOf();  // the text the key-down just taken typed (UTF-8)
    void Packets(const std::string& ansi, std::deque<Event>& out);

    // Right Alt held: not yet known to be Alt or AltGr (nothing reported yet), Alt (reported as
    // VK_MENU), or AltGr (never reported: it only chooses characters).
    enum class RightAlt { Up, Undecided, Alt, AltGr };
    RightAlt rightAlt_ = RightAlt::Up;
    bool afterDead_ = false;  // the last key pressed was a dead key: the next one completes it

    SDL_Window* window_;
    int width_, height_;
    Rect view_;
    PointerProbe probe_;
    bool globalState_ = false;  // the video driver knows the pointer's desktop position
    bool moved_ = false;
    // The pointer's last reading, in screen pixels, which its travel is measured from. Before
    // any, the screen's centre, where USER starts the cursor when nobody can say where it is.
    int pointerX_, pointerY_;
    bool origin_ = false;       // the next reading is a new origin for travel, no travel itself

    bool warped_ = false;       // the pointer is where the program's last warp put it
    int warpWindowX_ = 0, warpWindowY_ = 0;
};

}  // namespace win16::display
