// The SDL2 display. The only file that includes SDL.
//
// The screen surface is shown in an SDL window (full screen for the saver, an ordinary window
// otherwise, or xscreensaver's window), scaled with nearest-neighbour sampling when the window's
// pixel size differs. Input becomes display events; Wait sleeps in SDL_WaitEventTimeout, so an
// idle saver costs no CPU.
//
// Pacing: a strip copy on a 1994 display took visible time; on a modern one a whole reveal takes
// a millisecond. So every output to the screen costs display time in proportion to the pixels it
// touched, at a rate that makes one full-screen pass of copies take about a second; the screen is
// presented at the refresh rate meanwhile and the desktop's events are read (not dispatched, so
// input waits in the queue as it did).
#include "sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <thread>

#include "gdi/gdi_internal.h"
#include "kernel/kernel_internal.h"

namespace win16::display {

namespace {

// Virtual keys of the OEM punctuation keys of a US keyboard.
constexpr uint16_t VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
                   VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE;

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
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

// The character a key press types when no text-input event will say so: the control keys, and
// letters and digits under Alt (the dialogs' mnemonics arrive as WM_SYSCHAR).
uint8_t ControlCharacter(SDL_Keycode key, bool alt) {
    switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return '\r';
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return '\t';
    default: break;
    }
    if (alt && ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))) return static_cast<uint8_t>(key);
    return 0;
}

class SdlDisplay final : public Display {
public:
    ~SdlDisplay() override {
        gdi::SetScreenObserver(nullptr);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool Open(const SdlOptions& options, std::string& error) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest: no blurring when scaled
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot open a display (") + SDL_GetError() + ")";
            return false;
        }
        int w = options.width, h = options.height;
        if (options.foreignWindow) {
            window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(options.foreignWindow)));
            if (!window_) {
                error = std::string("cannot draw into window ") + std::to_string(options.foreignWindow) + " (" + SDL_GetError() + ")";
                return false;
            }
            SDL_GetWindowSize(window_, &w, &h);
        } else {
            SDL_DisplayMode mode;
            if ((w <= 0 || h <= 0) && options.fullScreen && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
                w = mode.w;
                h = mode.h;
            }
            if (w <= 0 || h <= 0) {
                w = 800;
                h = 600;
            }
            Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
            if (options.fullScreen) flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALWAYS_ON_TOP;
            window_ = SDL_CreateWindow("Orvanel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
            if (!window_) {
                error = std::string("cannot open a window (") + SDL_GetError() + ")";
                return false;
            }
            if (options.fullScreen) SDL_RaiseWindow(window_);
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
            return false;
        }
        SDL_RenderSetLogicalSize(renderer_, w, h);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture_) {
            error = std::string("cannot make the screen texture (") + SDL_GetError() + ")";
            return false;
        }
        screen_ = gdi::Surface::Screen(w, h);
        foreign_ = options.foreignWindow != 0;
        SDL_StartTextInput();
        SDL_DisplayMode current;
        if (SDL_GetWindowDisplayMode(window_, &current) == 0 && current.refresh_rate > 0) refreshMs_ = 1000.0 / current.refresh_rate;
        if (options.pace) {
            // One full-screen pass of copies (every column once) in 0.9 s, so a reveal takes one
            // to two seconds (rows are copied twice).
            pixelsPerMs_ = static_cast<double>(w) * h / 900.0;
            gdi::SetScreenObserver([this](const RECT& r, long pixels, bool copy) { Paced(r, pixels, copy); });
        } else {
            gdi::SetScreenObserver([this](const RECT& r, long, bool) { ScreenChanged(r.left, r.top, r.right, r.bottom); });
        }
        ScreenChanged(0, 0, w, h);
        Present();
        return true;
    }

    gdi::Surface& Screen() override { return screen_; }

    bool Wait(std::optional<uint32_t> deadline) override {
        Present();
        if (!events_.empty()) return true;
        SDL_Event e;
        if (!deadline) {
            if (!SDL_WaitEvent(&e)) return true;
            Take(e);
        } else {
            uint32_t now = kernel::Now();
            if (static_cast<int32_t>(*deadline - now) > 0) {
                if (SDL_WaitEventTimeout(&e, static_cast<int>(*deadline - now))) Take(e);
            }
        }
        while (SDL_PollEvent(&e)) Take(e);
        return true;
    }

    bool NextEvent(Event& event) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Take(e);
        if (events_.empty()) return false;
        event = events_.front();
        events_.pop_front();
        return true;
    }

    void CursorMoved(int x, int y) override {
        if (foreign_) return;  // another program's window: leave the pointer alone
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (screen_.width <= 0 || screen_.height <= 0) return;
        // Logical size scaling keeps the aspect ratio: map through the same letterbox.
        float scale = std::min(static_cast<float>(ww) / screen_.width, static_cast<float>(wh) / screen_.height);
        int ox = static_cast<int>((ww - screen_.width * scale) / 2), oy = static_cast<int>((wh - screen_.height * scale) / 2);
        warping_ = true;
        SDL_WarpMouseInWindow(window_, ox + static_cast<int>(x * scale), oy + static_cast<int>(y * scale));
    }

    void CursorShown(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

    void ScreenChanged(int left, int top, int right, int bottom) override {
        if (dirty_.right <= dirty_.left) {
            dirty_ = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
        } else {
            dirty_.left = std::min<int16_t>(dirty_.left, left);
            dirty_.top = std::min<int16_t>(dirty_.top, top);
            dirty_.right = std::max<int16_t>(dirty_.right, right);
            dirty_.bottom = std::max<int16_t>(dirty_.bottom, bottom);
        }
    }

private:
    void Take(const SDL_Event& e) {
        Event ev;
        ev.time = kernel::Now();
        switch (e.type) {
        case SDL_QUIT:
            Closed();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                Closed();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                ScreenChanged(0, 0, screen_.width, screen_.height);
            }
            break;
        case SDL_MOUSEMOTION:
            if (warping_) {  // our own warp: the cursor position is already where USER put it
                warping_ = false;
                break;
            }
            ev.kind = EventKind::MouseMove;
            ev.x = std::clamp(e.motion.x, 0, screen_.width - 1);
            ev.y = std::clamp(e.motion.y, 0, screen_.height - 1);
            events_.push_back(ev);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? EventKind::ButtonDown : EventKind::ButtonUp;
            ev.x = std::clamp(e.button.x, 0, screen_.width - 1);
            ev.y = std::clamp(e.button.y, 0, screen_.height - 1);
            ev.button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
            events_.push_back(ev);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            ev.vk = VirtualKey(e.key.keysym.sym);
            if (!ev.vk) break;
            ev.kind = e.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
            ev.alt = (e.key.keysym.mod & KMOD_ALT) != 0 && ev.vk != VK_MENU;
            if (ev.kind == EventKind::KeyDown) ev.ch = ControlCharacter(e.key.keysym.sym, ev.alt);
            events_.push_back(ev);
            break;
        }
        case SDL_TEXTINPUT: {
            if (SDL_GetModState() & KMOD_ALT) break;  // Alt combinations type nothing
            for (char c : kernel::AnsiFromUtf8(e.text.text)) {
                ev.kind = EventKind::Char;
                ev.ch = static_cast<uint8_t>(c);
                events_.push_back(ev);
            }
            break;
        }
        default:
            break;
        }
    }

    // The window was closed under us (by the desktop, or xscreensaver ending the hack): the run
    // ends at once, as when the process is stopped.
    [[noreturn]] void Closed() {
        std::fflush(nullptr);
        std::_Exit(0);
    }

    // Shows what changed; with nothing changed nothing is done, so an idle saver stays asleep.
    void Present() {
        if (dirty_.right <= dirty_.left || dirty_.bottom <= dirty_.top) return;
        {
            SDL_Rect r{dirty_.left, dirty_.top, dirty_.right - dirty_.left, dirty_.bottom - dirty_.top};
            r.x = std::clamp(r.x, 0, screen_.width);
            r.y = std::clamp(r.y, 0, screen_.height);
            r.w = std::clamp(r.w, 0, screen_.width - r.x);
            r.h = std::clamp(r.h, 0, screen_.height - r.y);
            if (r.w > 0 && r.h > 0)
                SDL_UpdateTexture(texture_, &r, screen_.Row(r.y) + r.x, screen_.width * static_cast<int>(sizeof(uint32_t)));
            dirty_ = {};
        }
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        lastPresent_ = std::chrono::steady_clock::now();
    }

    // Called after each output to the screen: it owes display time for its pixels, copies at the
    // full rate and other drawing (the wipe's lines) a little faster. The debt runs on one
    // schedule, so the cost of sleeping and presenting does not add up; meanwhile the screen is
    // presented at the refresh rate and the desktop's events are read (they stay queued).
    void Paced(const RECT& r, long pixels, bool copy) {
        using Clock = std::chrono::steady_clock;
        ScreenChanged(r.left, r.top, r.right, r.bottom);
        Clock::time_point now = Clock::now();
        if (paceUntil_ < now - std::chrono::milliseconds(50)) paceUntil_ = now;  // starting afresh
        double ms = pixels / pixelsPerMs_ * (copy ? 1.0 : 0.75);
        paceUntil_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
        if (paceUntil_ - now < std::chrono::milliseconds(1)) return;
        while (now < paceUntil_) {
            if (std::chrono::duration<double, std::milli>(now - lastPresent_).count() >= refreshMs_) Present();
            SDL_PumpEvents();
            std::this_thread::sleep_for(std::min<Clock::duration>(paceUntil_ - now, std::chrono::milliseconds(4)));
            now = Clock::now();
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    gdi::Surface screen_;
    std::deque<Event> events_;
    RECT dirty_{};
    bool foreign_ = false;
    bool warping_ = false;
    double pixelsPerMs_ = 1.0;
    std::chrono::steady_clock::time_point paceUntil_{};
    double refreshMs_ = 1000.0 / 60;
    std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace

std::unique_ptr<Display> CreateSdlDisplay(const SdlOptions& options, std::string& error) {
    auto display = std::make_unique<SdlDisplay>();
    if (!display->Open(options, error)) return nullptr;
    return display;
}

}  // namespace win16::display
