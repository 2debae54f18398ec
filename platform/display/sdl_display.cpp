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
#include "sdl_input.h"
#ifdef WIN16_HAVE_X11
#include "x11_window_watch.h"
#endif

namespace win16::display {

namespace {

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
#ifdef WIN16_HAVE_X11
        // Before SDL's own X error handler, which then passes errors on to the watch's.
        if (options.foreignWindow) watch_ = X11WindowWatch::Start(static_cast<uint32_t>(options.foreignWindow));
#endif
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest: no blurring when scaled
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGTERM and SIGINT end the process at once
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");  // a close request is one event, the window's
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
        input_ = std::make_unique<SdlInput>(window_, w, h);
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
        if (WindowGone()) return false;
        SDL_Event e;
        int timeout = -1;  // for input alone
        if (deadline) timeout = std::max(0, static_cast<int32_t>(*deadline - kernel::Now()));
#ifdef WIN16_HAVE_X11
        if (watch_ && (timeout < 0 || timeout > X11WindowWatch::kPollMs)) timeout = X11WindowWatch::kPollMs;
#endif
        if (timeout < 0) {
            if (SDL_WaitEvent(&e)) Take(e);
        } else if (timeout > 0) {
            if (SDL_WaitEventTimeout(&e, timeout)) Take(e);
        }
        while (SDL_PollEvent(&e)) Take(e);
        input_->Flush(events_);
        return !WindowGone();
    }

    bool NextEvent(Event& event) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Take(e);
        input_->Flush(events_);
        if (events_.empty()) return false;
        event = events_.front();
        events_.pop_front();
        return true;
    }

    bool PointerPosition(int& x, int& y) override { return input_->Pointer(x, y); }

    void CursorMoved(int x, int y) override {
        if (foreign_) return;  // another program's window: leave the pointer alone
        input_->Warp(x, y);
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
        if (input_->Take(e, events_)) return;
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
            if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_ENTER)
                input_->WindowChanged();
            break;
        default:
            break;
        }
    }

    // The desktop asks the window to close: the program decides what that means.
    void Closed() {
        input_->Flush(events_);
        Event ev;
        ev.kind = EventKind::Close;
        ev.time = kernel::Now();
        events_.push_back(ev);
    }

    // The window handed in was destroyed or unmapped for good: the run is over.
    bool WindowGone() {
#ifdef WIN16_HAVE_X11
        return watch_ && watch_->Gone();
#else
        return false;
#endif
    }

    // Shows what changed; with nothing changed nothing is done, so an idle saver stays asleep.
    void Present() {
        if (dirty_.right <= dirty_.left || dirty_.bottom <= dirty_.top) return;
#ifdef WIN16_HAVE_X11
        if (watch_ && watch_->SeenGone()) return;
#endif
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
            if (WindowGone()) {  // nothing to show any more: the run ends at the next wait
                paceUntil_ = now;
                break;
            }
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
    std::unique_ptr<SdlInput> input_;
    double pixelsPerMs_ = 1.0;
    std::chrono::steady_clock::time_point paceUntil_{};
    double refreshMs_ = 1000.0 / 60;
    std::chrono::steady_clock::time_point lastPresent_{};
#ifdef WIN16_HAVE_X11
    std::unique_ptr<X11WindowWatch> watch_;  // outlives SDL_Quit, whose X errors still reach it
#endif
};

}  // namespace

std::unique_ptr<Display> CreateSdlDisplay(const SdlOptions& options, std::string& error) {
    auto display = std::make_unique<SdlDisplay>();
    if (!display->Open(options, error)) return nullptr;
    return display;
}

}  // namespace win16::display
