// The SDL2 display.
//
// The screen is shown in an SDL window (full screen for the saver, an ordinary window otherwise,
// or xscreensaver's window) by the presenter (sdl_presenter.h), what changed at each present;
// the reveal's strips are paced (pacing.h). Input becomes display events; Wait sleeps in
// SDL_WaitEventTimeout, so an idle saver costs no CPU.
#include "sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <thread>

#include "kernel/kernel_internal.h"
#include "pacing.h"
#include "sdl_presenter.h"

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

class SdlDisplay final : public Display, private Pacer::Host {
    using Clock = Pacer::Clock;

public:
    ~SdlDisplay() override {
        pacer_.reset();
        presenter_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool Open(const SdlOptions& options, std::string& error) {
        // The window's own surface, not one made through a renderer: on X11 that is a
        // shared-memory image, and no GL stack is loaded (nor probed for) to show it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
        size_ = {w, h};
        presenter_.emplace(window_, size_);
        std::string why;
        if (!presenter_->Start(why)) {
            error = "cannot draw in the window (" + why + ")";
            return false;
        }
        foreign_ = options.foreignWindow != 0;
        SDL_StartTextInput();
        if (options.pace) {
            double refreshMs = 1000.0 / 60;
            SDL_DisplayMode current;
            if (SDL_GetWindowDisplayMode(window_, &current) == 0 && current.refresh_rate > 0)
                refreshMs = 1000.0 / current.refresh_rate;
            // One full-screen pass of strips (every column once) in 0.9 s, so a reveal takes one
            // to two seconds (rows are copied twice).
            pacer_.emplace(static_cast<Pacer::Host&>(*this), size_,
                           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(refreshMs)));
        }
        return true;
    }

    Size ScreenSize() const override { return size_; }

    void AttachScreen(const Framebuffer& screen) override { presenter_->Attach(screen); }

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
        int wx = 0, wy = 0;
        presenter_->ScreenToWindow(x, y, wx, wy);
        warping_ = true;
        SDL_WarpMouseInWindow(window_, wx, wy);
    }

    void CursorShown(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

    void ScreenChanged(const Rect& changed, Change how) override {
        presenter_->Changed(changed);
        if (pacer_) pacer_->Charge(changed, how);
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
                presenter_->ChangedAll();
            }
            break;
        case SDL_MOUSEMOTION:
            if (warping_) {  // our own warp: the cursor position is already where USER put it
                warping_ = false;
                break;
            }
            ev.kind = EventKind::MouseMove;
            presenter_->WindowToScreen(e.motion.x, e.motion.y, ev.x, ev.y);
            events_.push_back(ev);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? EventKind::ButtonDown : EventKind::ButtonUp;
            presenter_->WindowToScreen(e.button.x, e.button.y, ev.x, ev.y);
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
    void Present() override { presenter_->Present(); }

    // The pacer's host.
    Clock::time_point Now() override { return Clock::now(); }
    void SleepUntil(Clock::time_point when) override { std::this_thread::sleep_until(when); }
    void PumpEvents() override { SDL_PumpEvents(); }

    SDL_Window* window_ = nullptr;
    Size size_;
    std::optional<SdlPresenter> presenter_;
    std::optional<Pacer> pacer_;
    std::deque<Event> events_;
    bool foreign_ = false;
    bool warping_ = false;
};

}  // namespace

std::unique_ptr<Display> CreateSdlDisplay(const SdlOptions& options, std::string& error) {
    auto display = std::make_unique<SdlDisplay>();
    if (!display->Open(options, error)) return nullptr;
    return display;
}

}  // namespace win16::display
