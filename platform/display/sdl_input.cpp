// SDL's keyboard and pointer as display events.
#include "sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "kernel/kernel.h"
#include "keyboard.h"

namespace win16::display {

namespace {

uint16_t VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint16_t>(VK_F1 + (key - SDLK_F1));
    if (key >= SDLK_F13 && key <= SDLK_F24) return static_cast<uint16_t>(VK_F1 + 12 + (key - SDLK_F13));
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
    // Keys Windows 3.1 keyboards had or later ones added, by the codes Windows gives them.
    case SDLK_PAUSE: return 0x13;         // VK_PAUSE
    case SDLK_PRINTSCREEN: return 0x2C;   // VK_SNAPSHOT
    case SDLK_NUMLOCKCLEAR: return 0x90;  // VK_NUMLOCK
    case SDLK_SCROLLLOCK: return 0x91;    // VK_SCROLL
    case SDLK_LGUI: return 0x5B;          // VK_LWIN
    case SDLK_RGUI: return 0x5C;          // VK_RWIN
    case SDLK_APPLICATION: case SDLK_MENU: return 0x5D;  // VK_APPS
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_MUTE: case SDLK_AUDIOMUTE: return 0xAD;  // VK_VOLUME_MUTE
    case SDLK_VOLUMEDOWN: return 0xAE;
    case SDLK_VOLUMEUP: return 0xAF;
    case SDLK_AUDIONEXT: return 0xB0;
    case SDLK_AUDIOPREV: return 0xB1;
    case SDLK_AUDIOSTOP: return 0xB2;
    case SDLK_AUDIOPLAY: return 0xB3;
    default: return 0;
    }
}

// The key of a US keyboard in the same place: a layout's own letters (de "ö", fr "ù") have no
// code of their own, and take the code of the key they lie on, as Windows' layouts give them one.
uint16_t KeyInPlace(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return static_cast<uint16_t>('A' + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return static_cast<uint16_t>('1' + (code - SDL_SCANCODE_1));
    switch (code) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_SEMICOLON: return kVkOem1;
    case SDL_SCANCODE_EQUALS: return kVkOemPlus;
    case SDL_SCANCODE_COMMA: return kVkOemComma;
    case SDL_SCANCODE_MINUS: return kVkOemMinus;
    case SDL_SCANCODE_PERIOD: return kVkOemPeriod;
    case SDL_SCANCODE_SLASH: return kVkOem2;
    case SDL_SCANCODE_GRAVE: return kVkOem3;
    case SDL_SCANCODE_LEFTBRACKET: return kVkOem4;
    case SDL_SCANCODE_BACKSLASH: return kVkOem5;
    case SDL_SCANCODE_RIGHTBRACKET: return kVkOem6;
    case SDL_SCANCODE_APOSTROPHE: return kVkOem7;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;  // VK_OEM_102, the key beside left Shift
    default: return 0;
    }
}

// Every key press is one, whatever it is: a key no code names comes as "no key" (0xFF, as
// Windows gives such keys), which still wakes the saver.
constexpr uint16_t kVkUnnamed = 0xFF;

uint16_t KeyCode(const SDL_Keysym& key) {
    if (uint16_t vk = VirtualKey(key.sym)) return vk;
    if (uint16_t vk = KeyInPlace(key.scancode)) return vk;
    return kVkUnnamed;
}

// The key types a character of its own on the layout (SDL's key code is then that character).
bool TypesCharacter(SDL_Keycode key) { return key >= 0x20 && key < 0x7F ? true : key >= 0xA0 && key < SDLK_SCANCODE_MASK; }

// A key among the layout's character keys: one SDL names by its character, or one in a place
// where a US keyboard has a character and that SDL names by nothing (a dead key of some layouts).
bool CharacterKey(const SDL_Keysym& key) {
    return TypesCharacter(key.sym) || (!VirtualKey(key.sym) && KeyInPlace(key.scancode));
}

// The text in the Windows character set, converted once; text holding a character the character
// set lacks types nothing, rather than a "?" that any other such character would match.
std::string TypedText(const char* utf8) {
    std::string ansi, error;
    if (!kernel::AnsiFromUtf8Exactly(utf8, ansi, error)) return {};
    return ansi;
}

// Whether `text` (UTF-8) is what the key types on its own or with Shift: Right Alt then only
// held Alt (a US layout's right Alt), else it chose another level of the key (AltGr).
bool PlainText(SDL_Keycode key, const char* text) {
    if (!TypesCharacter(key)) return false;
    auto utf8 = [](uint32_t c) {
        std::string out;
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        return out;
    };
    uint32_t c = static_cast<uint32_t>(key);
    uint32_t upper = c >= 'a' && c <= 'z' ? c - 32 : (c >= 0xE0 && c <= 0xFE && c != 0xF7) ? c - 32 : c;
    return text == utf8(c) || text == utf8(upper);
}

// SDL reports no text for the keys that type control characters.
bool TypesControlCharacter(uint16_t vk) { return vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB; }

}  // namespace

SdlInput::SdlInput(SDL_Window* window, int screenWidth, int screenHeight)
    : window_(window), width_(screenWidth), height_(screenHeight), pointerX_(screenWidth / 2), pointerY_(screenHeight / 2) {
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
        moved_ = true;
        Flush(out);
        Event ev;
        ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? EventKind::ButtonDown : EventKind::ButtonUp;
        ev.relative = true;  // where the cursor is
        // Windows 3.1 knew three buttons: the side buttons are pressed as the middle one.
        ev.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        ev.time = kernel::Now();
        out.push_back(ev);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        // A turn of the wheel is a press of a button too: a click of the middle one.
        Flush(out);
        Event ev;
        ev.relative = true;
        ev.button = 2;
        ev.time = kernel::Now();
        ev.kind = EventKind::ButtonDown;
        out.push_back(ev);
        ev.kind = EventKind::ButtonUp;
        out.push_back(ev);
        return true;
    }
    case SDL_KEYDOWN:
        Flush(out);
        KeyDown(e.key, out);
        return true;
    case SDL_KEYUP:
        Flush(out);
        KeyUp(e.key, out);
        return true;
    case SDL_TEXTINPUT:
        // Text no key-down took: an input method's. Alt combinations type nothing.
        Flush(out);
        if (!(SDL_GetModState() & KMOD_LALT) && !(rightAlt_ == RightAlt::Alt)) Packets(TypedText(e.text.text), out);
        return true;
    case SDL_TEXTEDITING:
        return true;
    default:
        return false;
    }
}

// The text the key press typed: SDL queues it right behind the key-down, but an input method
// completing a composition sends it as an event of its own, which may not have been read from
// the desktop yet; with nothing behind the key-down, the desktop is read once more.
std::string SdlInput::TextOf() {
    SDL_Event next;
    int n = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (n == 0) {
        SDL_PumpEvents();
        n = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    if (n != 1 || next.type != SDL_TEXTINPUT || SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) != 1)
        return {};
    return next.text.text;
}

void SdlInput::KeyDown(const SDL_KeyboardEvent& key, std::deque<Event>& out) {
    const SDL_Keycode sym = key.keysym.sym;
    if (sym == SDLK_RALT && !(key.keysym.mod & KMOD_LALT)) {
        // Right Alt is Alt on some layouts and AltGr, which chooses characters, on others: what
        // it is shows at the first key pressed with it, and until then it is not reported.
        if (!key.repeat) rightAlt_ = RightAlt::Undecided;
        return;
    }
    const std::string textUtf8 = TextOf();
    const bool rightAltHeld = (key.keysym.mod & KMOD_RALT) != 0 && rightAlt_ != RightAlt::Up;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    const bool leftAlt = (key.keysym.mod & KMOD_LALT) != 0;
    if (rightAltHeld && rightAlt_ == RightAlt::Undecided) {
        // AltGr: the key typed another level's character, or typed none (a dead key there).
        bool altGr = !ctrl && !leftAlt && ((!textUtf8.empty() && !PlainText(sym, textUtf8.c_str())) ||
                                           (textUtf8.empty() && CharacterKey(key.keysym)));
        rightAlt_ = altGr ? RightAlt::AltGr : RightAlt::Alt;
        if (rightAlt_ == RightAlt::Alt) out.push_back(KeyEvent(EventKind::KeyDown, VK_MENU, 0, false, kernel::Now()));
    }
    const bool altChord = leftAlt || (rightAltHeld && rightAlt_ == RightAlt::Alt);
    std::string typed = TypedText(textUtf8.c_str());

    uint16_t vk = KeyCode(key.keysym);
    // The desktop's own modifier (Super) makes chords of the desktop's: they type nothing.
    KeyChord chord{(key.keysym.mod & KMOD_SHIFT) != 0, ctrl || (key.keysym.mod & KMOD_GUI) != 0, altChord};
    bool alt = chord.alt && vk != VK_MENU;
    uint8_t ch = 0;
    bool dead = false;
    if (chord.alt || chord.ctrl) {
        ch = ChordCharacter(vk, UsKeyCharacter(vk), chord);  // mnemonics; Ctrl types nothing
        typed.clear();
    } else if (!typed.empty()) {
        ch = static_cast<uint8_t>(typed[0]);  // what the desktop's layout typed
        typed.erase(0, 1);
    } else if (TypesControlCharacter(vk)) {
        ch = UsKeyCharacter(vk);
    } else if (textUtf8.empty() && CharacterKey(key.keysym) && !key.repeat && !afterDead_) {
        dead = true;  // a key of the layout's that typed nothing yet: the next key completes it
    }
    if (!IsModifierKey(vk)) afterDead_ = dead;
    Event down = KeyEvent(EventKind::KeyDown, vk, ch, alt, kernel::Now());
    down.dead = dead;
    out.push_back(down);
    for (char c : typed) {  // a key that typed more than one character
        out.push_back(KeyEvent(EventKind::KeyDown, kVkPacket, static_cast<uint8_t>(c), false, kernel::Now()));
        out.push_back(KeyEvent(EventKind::KeyUp, kVkPacket, 0, false, kernel::Now()));
    }
}

void SdlInput::KeyUp(const SDL_KeyboardEvent& key, std::deque<Event>& out) {
    if (key.keysym.sym == SDLK_RALT && rightAlt_ != RightAlt::Up) {
        // Alt alone, pressed and let go, is a key press still.
        if (rightAlt_ == RightAlt::Undecided) out.push_back(KeyEvent(EventKind::KeyDown, VK_MENU, 0, false, kernel::Now()));
        if (rightAlt_ != RightAlt::AltGr) out.push_back(KeyEvent(EventKind::KeyUp, VK_MENU, 0, false, kernel::Now()));
        rightAlt_ = RightAlt::Up;
        return;
    }
    uint16_t vk = KeyCode(key.keysym);
    bool alt = ((key.keysym.mod & KMOD_LALT) != 0 || rightAlt_ == RightAlt::Alt) && vk != VK_MENU;
    out.push_back(KeyEvent(EventKind::KeyUp, vk, 0, alt, kernel::Now()));
}

void SdlInput::Packets(const std::string& ansi, std::deque<Event>& out) {
    for (char c : ansi) {
        if (static_cast<uint8_t>(c) < 0x20) continue;
        out.push_back(KeyEvent(EventKind::KeyDown, kVkPacket, static_cast<uint8_t>(c), false, kernel::Now()));
        out.push_back(KeyEvent(EventKind::KeyUp, kVkPacket, 0, false, kernel::Now()));
    }
}

// The screen's place in the window, in window points (where the pointer is read and warped).
Letterbox SdlInput::Place() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return view_.Empty() ? Letterbox::Fit({width_, height_}, ww, wh) : Letterbox::Shown({width_, height_}, view_);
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

// The screen pixel under the pointer; false when nobody can say.
bool SdlInput::Read(int& x, int& y) {
    if (width_ <= 0 || height_ <= 0) return false;
    int wx = 0, wy = 0;
    if (!WindowPointer(wx, wy)) return false;
    if (warped_ && wx == warpWindowX_ && wy == warpWindowY_) {
        x = pointerX_;  // still where the warp put it
        y = pointerY_;
        return true;
    }
    warped_ = false;
    const Letterbox box = Place();
    x = box.ScreenX(wx);
    y = box.ScreenY(wy);
    return true;
}

bool SdlInput::Pointer(int& x, int& y) {
    if (!Read(x, y)) return false;
    pointerX_ = x;
    pointerY_ = y;
    return !std::exchange(origin_, false);  // after an enter, USER's cursor stays at its start
}

void SdlInput::Rebase() {
    moved_ = false;
    int x = 0, y = 0;
    if (!Read(x, y)) return;
    pointerX_ = x;
    pointerY_ = y;
}

void SdlInput::Flush(std::deque<Event>& out) {
    if (!moved_) return;
    moved_ = false;
    int x = 0, y = 0;
    if (!Read(x, y)) return;
    Event ev;
    ev.kind = EventKind::MouseMove;
    ev.relative = true;
    ev.x = x - std::exchange(pointerX_, x);
    ev.y = y - std::exchange(pointerY_, y);
    if (std::exchange(origin_, false) || (ev.x == 0 && ev.y == 0)) return;  // an enter: no travel
    ev.time = kernel::Now();
    out.push_back(ev);
}

void SdlInput::Warp(int x, int y) {
    const Letterbox box = Place();
    // The middle of the screen pixel, so that reading it back gives the same pixel.
    warpWindowX_ = box.WindowX(x);
    warpWindowY_ = box.WindowY(y);
    warped_ = true;
    pointerX_ = x;  // travel from here on is the cursor's from where the program put it
    pointerY_ = y;
    SDL_WarpMouseInWindow(window_, warpWindowX_, warpWindowY_);
}

}  // namespace win16::display
