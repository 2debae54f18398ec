// SDL's keyboard and pointer as display events.
#include "sdl_input.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/kernel_internal.h"
#include "keyboard.h"

namespace win16::display {

namespace {

uint16_t VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint16_t>(VK_F1 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint16_t>(VK_NUMPAD0 + 1 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_SEMICOLON: return kVkOem1;
    case SDLK_EQUALS: return kVkOemPlus;
    case SDLK_COMMA: return kVkOemComma;
    case SDLK_MINUS: return kVkOemMinus;
    case SDLK_PERIOD: return kVkOemPeriod;
    case SDLK_SLASH: return kVkOem2;
    case SDLK_BACKQUOTE: return kVkOem3;
    case SDLK_LEFTBRACKET: return kVkOem4;
    case SDLK_BACKSLASH: return kVkOem5;
    case SDLK_RIGHTBRACKET: return kVkOem6;
    case SDLK_QUOTE: return kVkOem7;
    default: return 0;
    }
}

// SDL reports no text for the keys that type control characters.
bool TypesControlCharacter(uint16_t vk) { return vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB; }

}  // namespace

SdlInput::SdlInput(SDL_Window* window, int screenWidth, int screenHeight)
    : window_(window), width_(screenWidth), height_(screenHeight), lastX_(screenWidth / 2), lastY_(screenHeight / 2) {
    // Where the driver can say where the pointer is on the desktop, SDL's global mouse state
    // answers before any event came (Wayland has no desktop coordinates).
    const char* driver = SDL_GetCurrentVideoDriver();
    globalState_ = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "windows") == 0 ||
                              std::strcmp(driver, "cocoa") == 0);
}

bool SdlInput::Take(const SDL_Event& e, std::deque<Event>& out) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        moved_ = true;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT && e.button.button != SDL_BUTTON_MIDDLE)
            return true;  // side buttons: Windows 3.1 had none
        moved_ = true;
        Flush(out);
        Event ev;
        ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? EventKind::ButtonDown : EventKind::ButtonUp;
        ev.x = lastX_;
        ev.y = lastY_;
        ev.button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
        ev.time = kernel::Now();
        out.push_back(ev);
        return true;
    }
    case SDL_KEYDOWN:
        Flush(out);
        KeyDown(e.key, out);
        return true;
    case SDL_KEYUP: {
        Flush(out);
        uint16_t vk = VirtualKey(e.key.keysym.sym);
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 && vk != VK_MENU;
        if (vk) out.push_back(KeyEvent(EventKind::KeyUp, vk, 0, alt, kernel::Now()));
        return true;
    }
    case SDL_TEXTINPUT:
        // Text no key-down took: an input method's. Alt combinations type nothing.
        Flush(out);
        if (!(SDL_GetModState() & KMOD_ALT)) Packets(e.text.text, out);
        return true;
    case SDL_TEXTEDITING:
    case SDL_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

void SdlInput::KeyDown(const SDL_KeyboardEvent& key, std::deque<Event>& out) {
    // The text this key typed, if any, is the very next event.
    std::string typed;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT &&
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
        typed = kernel::AnsiFromUtf8(next.text.text);

    uint16_t vk = VirtualKey(key.keysym.sym);
    KeyChord chord{(key.keysym.mod & KMOD_SHIFT) != 0, (key.keysym.mod & KMOD_CTRL) != 0, (key.keysym.mod & KMOD_ALT) != 0};
    bool alt = chord.alt && vk != VK_MENU;
    uint8_t ch = 0;
    if (chord.alt || chord.ctrl) {
        ch = ChordCharacter(vk, UsKeyCharacter(vk), chord);  // mnemonics; Ctrl types nothing
        typed.clear();
    } else if (!typed.empty()) {
        ch = static_cast<uint8_t>(typed[0]);  // what the desktop's layout typed
        typed.erase(0, 1);
    } else if (TypesControlCharacter(vk)) {
        ch = UsKeyCharacter(vk);
    }
    if (!vk) {  // a key Windows 3.1 has no virtual key for: only its text counts
        if (ch) typed.insert(typed.begin(), static_cast<char>(ch));
        Packets(typed.c_str(), out);
        return;
    }
    out.push_back(KeyEvent(EventKind::KeyDown, vk, ch, alt, kernel::Now()));
    for (char c : typed) {  // a key that typed more than one character
        out.push_back(KeyEvent(EventKind::KeyDown, kVkPacket, static_cast<uint8_t>(c), false, kernel::Now()));
        out.push_back(KeyEvent(EventKind::KeyUp, kVkPacket, 0, false, kernel::Now()));
    }
}

void SdlInput::Packets(const char* text, std::deque<Event>& out) {
    for (char c : kernel::AnsiFromUtf8(text)) {
        if (static_cast<uint8_t>(c) < 0x20) continue;
        out.push_back(KeyEvent(EventKind::KeyDown, kVkPacket, static_cast<uint8_t>(c), false, kernel::Now()));
        out.push_back(KeyEvent(EventKind::KeyUp, kVkPacket, 0, false, kernel::Now()));
    }
}

// The screen's place in the window, in window points (where the pointer is read and warped).
Letterbox SdlInput::Place() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return Letterbox::Fit({width_, height_}, ww, wh);
}

bool SdlInput::WindowPointer(int& x, int& y) {
    if (probe_ && probe_(window_, x, y)) return true;
    if (SDL_Window* focus = SDL_GetMouseFocus()) {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        int fx = 0, fy = 0, wx = 0, wy = 0;
        if (focus != window_) {  // over another of our windows (a monitor's cover)
            SDL_GetWindowPosition(focus, &fx, &fy);
            SDL_GetWindowPosition(window_, &wx, &wy);
        }
        x = fx + mx - wx;
        y = fy + my - wy;
        return true;
    }
    if (!globalState_) return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    x = gx - wx;
    y = gy - wy;
    return true;
}

// The screen pixel under the pointer, before the offset; false when nobody can say.
bool SdlInput::Mapped(int& x, int& y) {
    int wx = 0, wy = 0;
    if (!WindowPointer(wx, wy)) return false;
    if (warped_ && wx == warpWindowX_ && wy == warpWindowY_) {
        x = lastX_ - offsetX_;
        y = lastY_ - offsetY_;
        return true;
    }
    warped_ = false;
    const Letterbox box = Place();
    x = box.ScreenX(wx);
    y = box.ScreenY(wy);
    return true;
}

bool SdlInput::Pointer(int& x, int& y) {
    if (width_ <= 0 || height_ <= 0) return false;
    int mx = 0, my = 0;
    if (!Mapped(mx, my)) return false;
    x = std::clamp(mx + offsetX_, 0, width_ - 1);
    y = std::clamp(my + offsetY_, 0, height_ - 1);
    lastX_ = x;
    lastY_ = y;
    return true;
}

void SdlInput::Rebase() {
    moved_ = false;
    int mx = 0, my = 0;
    if (width_ <= 0 || height_ <= 0 || !Mapped(mx, my)) return;
    offsetX_ = lastX_ - mx;
    offsetY_ = lastY_ - my;
}

void SdlInput::Flush(std::deque<Event>& out) {
    if (!moved_) return;
    moved_ = false;
    int oldX = lastX_, oldY = lastY_;
    int x = 0, y = 0;
    if (!Pointer(x, y) || (x == oldX && y == oldY)) return;
    Event ev;
    ev.kind = EventKind::MouseMove;
    ev.x = x;
    ev.y = y;
    ev.time = kernel::Now();
    out.push_back(ev);
}

void SdlInput::Warp(int x, int y) {
    const Letterbox box = Place();
    offsetX_ = offsetY_ = 0;  // the pointer goes where the cursor is
    // The middle of the screen pixel, so that reading it back gives the same pixel.
    warpWindowX_ = box.WindowX(x);
    warpWindowY_ = box.WindowY(y);
    warped_ = true;
    lastX_ = x;
    lastY_ = y;
    SDL_WarpMouseInWindow(window_, warpWindowX_, warpWindowY_);
}

}  // namespace win16::display
