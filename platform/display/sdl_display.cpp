// The SDL2 display.
//
// The screen is shown in an SDL window (full screen for the saver, an ordinary window otherwise,
// or xscreensaver's window) by the presenter (sdl_presenter.h), what changed at each present;
// the reveal's strips are paced (pacing.h). Input becomes display events (sdl_input.h); Wait
// sleeps in SDL_WaitEventTimeout, so an idle saver costs no CPU.
#include "sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/kernel.h"
#include "pacing.h"
#include "sdl_desktop.h"
#include "sdl_input.h"
#include "sdl_presenter.h"
#ifdef WIN16_HAVE_X11
#include "x11_errors.h"
#include "x11_window_watch.h"
#endif
#ifdef WIN16_HAVE_WAYLAND
#include "wayland_display.h"
#endif

namespace win16::display {

namespace {

// When the desktop does not answer (an X server resetting, a DISPLAY left from a closed session),
// SDL goes on to a driver that puts nothing on a screen, and the saver would run unseen. Such a
// driver is taken only when SDL_VIDEODRIVER names it.
bool ShowsNothing(const char* driver) {
    if (!driver) return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && std::strstr(asked, driver)) return false;
    for (const char* name : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, name) == 0) return true;
    return false;
}

// " at DISPLAY=:0", or nothing when no desktop is named.
std::string DesktopNamed() {
    std::string names;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value && *value) names += std::string(" ") + variable + "=" + value;
    return names.empty() ? names : " at" + names;
}

// SDL's Wayland driver crashes in SDL_Init on a compositor without a wl_seat. Where SDL would
// take that driver, the seat is looked for first: without one, SDL is sent to X11 (XWayland)
// where there is a DISPLAY, and otherwise the run ends with the reason.
bool WaylandSeatPresent(std::string& error) {
#ifdef WIN16_HAVE_WAYLAND
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland) return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked && !std::strstr(asked, "wayland")) return true;
    std::optional<bool> seat = WaylandCompositorHasSeat();
    if (!seat || *seat) return true;
    const char* x = std::getenv("DISPLAY");
    if (x && *x && !(asked && *asked)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        return true;
    }
    error = std::string("cannot open a display (the Wayland compositor at WAYLAND_DISPLAY=") + wayland +
            " has no seat, and SDL's Wayland driver cannot run without one)";
    return false;
#else
    (void)error;
    return true;
#endif
}

class SdlDisplay final : public Display, private FrameOutput {
    using Clock = FrameOutput::Clock;

public:
    ~SdlDisplay() override {
        hold_.reset();  // the grabs and the covers go before the screen's window
        pacer_.reset();
        presenter_.reset();
        input_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool Open(const SdlOptions& options, std::string& error) {
#ifdef WIN16_HAVE_X11
        X11KeepErrorHandlers();
        if (options.foreignWindow) watch_ = X11WindowWatch::Start(static_cast<uint32_t>(options.foreignWindow));
#endif
        // The window's own surface, not one made through a renderer: on X11 that is a
        // shared-memory image, and no GL stack is loaded (nor probed for) to show it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGTERM and SIGINT end the process at once
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");  // a close request is one event, the window's
        // A click would otherwise make SDL grab the pointer for the press and, at the release,
        // let go of the pointer and the keyboard the saver holds.
        SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
        // Every click counts, also one SDL reads within moments of the window getting the focus
        // (which it would drop, taking it for the click that focused the window).
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // SDL holds off the desktop's idle timeouts while a window is up; the saver's must go on
        // firing (a locker after the saver).
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (!WaylandSeatPresent(error)) return false;
        int started = SDL_Init(SDL_INIT_VIDEO);
        if (started != 0 && std::strstr(SDL_GetError(), "No available displays")) {
            // An X server with no output lit (a virtual server, every monitor off) still has a
            // screen: SDL takes it as one display when it does not ask RandR for outputs.
            SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
            started = SDL_Init(SDL_INIT_VIDEO);
        }
        if (started != 0) {
            error = std::string("cannot open a display (") + SDL_GetError() + ")";
            return false;
        }
#ifdef WIN16_HAVE_X11
        X11KeepErrorHandlers();  // in place of SDL's, which hands errors on to Xlib's fatal default
#endif
        if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
            error = "cannot open a display (no desktop answers" + DesktopNamed() + ")";
            return false;
        }
        // A driver without a surface of its own (Wayland) makes the window's surface through a
        // renderer, or has none.
        if (const char* driver = SDL_GetCurrentVideoDriver(); !driver || std::string(driver) != "x11")
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
        int w = options.width, h = options.height;
        if (options.foreignWindow) {
            window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(options.foreignWindow)));
            if (!window_) {
                error = std::string("cannot draw into window ") + std::to_string(options.foreignWindow) + " (" + SDL_GetError() + ")";
                return false;
            }
            ScreenForWindow(window_, w, h);
            X11FollowWindow(window_);
        } else {
            // The saver covers every monitor; its screen is the primary's, the first.
            std::vector<Rect> monitors = options.fullScreen ? DesktopMonitors() : std::vector<Rect>{};
            if ((w <= 0 || h <= 0) && !monitors.empty()) {
                w = monitors[0].right - monitors[0].left;
                h = monitors[0].bottom - monitors[0].top;
            }
            if (w <= 0 || h <= 0) {
                w = 800;
                h = 600;
            }
            if (options.fullScreen)
                window_ = CreateSaverWindow(monitors.empty() ? Rect{0, 0, w, h} : monitors[0], 0, "Orvanel");
            else if (options.programWindow)  // shown once the program's first window is
                window_ = SDL_CreateWindow("Orvanel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                           SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
            else
                window_ = SDL_CreateWindow("Orvanel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                           SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
            if (!window_) {
                error = std::string("cannot open a window (") + SDL_GetError() + ")";
                return false;
            }
            if (options.fullScreen) {
                SDL_RaiseWindow(window_);
                monitors_ = monitors;
            }
        }
        size_ = {w, h};
        presenter_.emplace(window_, size_);
        std::string why;
        if (!presenter_->Start(why)) {
            error = "cannot draw in the window (" + why + ")";
            return false;
        }
        foreign_ = options.foreignWindow != 0;
        programWindow_ = options.programWindow && !options.fullScreen && !foreign_;
        input_ = std::make_unique<SdlInput>(window_, w, h);
        // Asked of the X server, not SDL's last event: a window handed in can change size under a
        // pointer that is still (an X error, should the window go meanwhile, is the watch's).
        input_->SetProbe(X11PointerInWindow);
        // After the renderer, which may have made the window again.
        if (!monitors_.empty()) hold_ = std::make_unique<DesktopHold>(window_, monitors_);
        SDL_StartTextInput();
        if (options.pace) {
            double refreshMs = 1000.0 / 60;
            SDL_DisplayMode current;
            if (SDL_GetWindowDisplayMode(window_, &current) == 0 && current.refresh_rate > 0)
                refreshMs = 1000.0 / current.refresh_rate;
            // One full-screen pass of strips (every column once) in 0.9 s, so a reveal takes one
            // to two seconds (rows are copied twice).
            pacer_.emplace(static_cast<FrameOutput&>(*this), size_,
                           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(refreshMs)));
        }
        return true;
    }

    Size ScreenSize() const override { return size_; }

    uint32_t* LendScreen(ScreenBorrower& borrower) override {
        if (programWindow_) return nullptr;  // the window is the size of what it shows, not the screen's
        uint32_t* pixels = presenter_->Lend();
        borrower_ = pixels ? &borrower : nullptr;
        return pixels;
    }

    void AttachScreen(const Framebuffer& screen) override { presenter_->Attach(screen); }

    bool Wait(std::optional<uint32_t> deadline) override {
        // Between the core's calls: the screen can move out of a surface that is going.
        if (borrower_ && presenter_->WantsScreenBack()) std::exchange(borrower_, nullptr)->ReturnScreen();
        Present();
        // The window changed size under the lent screen (a compositor's window manager placing
        // it): taken back and shown now, not after the next input.
        if (borrower_ && presenter_->WantsScreenBack()) {
            std::exchange(borrower_, nullptr)->ReturnScreen();
            Present();
        }
        if (!events_.empty()) return true;
        if (WindowGone()) return false;
        SDL_Event e;
        int timeout = -1;  // for input alone
        if (deadline) timeout = std::max(0, static_cast<int32_t>(*deadline - kernel::Now()));
#ifdef WIN16_HAVE_X11
        if (watch_ && (timeout < 0 || timeout > X11WindowWatch::kPollMs)) timeout = X11WindowWatch::kPollMs;
#endif
        if (hold_ && hold_->Retake() && (timeout < 0 || timeout > DesktopHold::kRetakeMs)) timeout = DesktopHold::kRetakeMs;
        if (std::optional<uint32_t> due = hold_ ? hold_->Due() : std::nullopt) {
            const int wait = std::max(0, static_cast<int32_t>(*due - SDL_GetTicks()));
            if (timeout < 0 || timeout > wait) timeout = wait;
        }
        if (timeout < 0) {
            if (SDL_WaitEvent(&e)) Take(e);
        } else if (timeout > 0) {
            if (SDL_WaitEventTimeout(&e, timeout)) Take(e);
        }
        TakeBatch();
        Hold();
        input_->Flush(events_);
        return !WindowGone();
    }

    bool NextEvent(Event& event) override {
        TakeBatch();
        Hold();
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

    void ScreenChanged(const Rect& changed, Change how) override {
        presenter_->Changed(changed);
        if (pacer_ && !WindowGone()) pacer_->Charge(changed, how);  // nothing to show any more
    }

    // The window becomes what the program's windows cover: that size, that caption, and where
    // the part grows to the left or up (a message box wider than the dialog), the window moves
    // so that what stays on the screen stays where it was on the desktop.
    void ShowWindows(const Rect& covered, const std::string& caption) override {
        if (!programWindow_ || covered.Empty()) return;
        const Rect view{std::max(covered.left, 0), std::max(covered.top, 0), std::min(covered.right, size_.width),
                        std::min(covered.bottom, size_.height)};
        if (view.Empty()) return;
        SDL_SetWindowTitle(window_, kernel::Utf8FromAnsi(caption).c_str());
        const int w = view.right - view.left, h = view.bottom - view.top;
        if (shown_ && (view.left != view_.left || view.top != view_.top)) {
            int x = 0, y = 0;
            SDL_GetWindowPosition(window_, &x, &y);
            SDL_SetWindowPosition(window_, x + view.left - view_.left, y + view.top - view_.top);
        }
        SDL_SetWindowSize(window_, w, h);
        if (!shown_) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        view_ = view;
        presenter_->SetView(view);
        input_->SetView(view);
        if (!shown_) {
            SDL_ShowWindow(window_);
            shown_ = true;
        }
    }

private:
    // What the desktop has sent, a bounded batch at a time: a desktop that never stops sending (SDL
    // and the hold answering each other's grabs while another window lies under the pointer)
    // must not keep the hold from its turn, which raises the saver and so ends that.
    void TakeBatch() {
        SDL_Event e;
        for (int n = 0; n < kMostEventsABatch && SDL_PollEvent(&e); ++n) Take(e);
    }
    static constexpr int kMostEventsABatch = 256;

    void Take(const SDL_Event& e) {
        if (hold_ && hold_->Handle(e)) return;
        if (input_->Take(e, events_)) return;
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
            if (e.window.event == SDL_WINDOWEVENT_ENTER)
                input_->Entered();
            // The host moved or resized its window, or the hold laid the saver's out again on a
            // screen that changed: the pointer did not move.
            else if ((foreign_ || (hold_ && hold_->X11())) && (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                input_->Rebase();
            else if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                input_->WindowChanged();
            break;
        default:
            break;
        }
    }

    // What the desktop's news asks of the hold; a screen laid out again moved the pointer's place
    // in it, which is no travel.
    void Hold() {
        if (!hold_) return;
        hold_->Retake();
        hold_->Tick();
        if (hold_->TakeScreenChange() || hold_->Settling()) input_->Rebase();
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
#ifdef WIN16_HAVE_X11
        if (watch_ && watch_->SeenGone()) return;
#endif
        presenter_->Present();
    }

    // The frame output its pacer drives.
    Clock::time_point Now() override { return Clock::now(); }
    void SleepUntil(Clock::time_point when) override { std::this_thread::sleep_until(when); }
    void PresentFrame() override { Present(); }
    void PumpEvents() override {
        if (X11EventsWaiting(window_)) SDL_PumpEvents();
    }

    SDL_Window* window_ = nullptr;
    Size size_;
    std::optional<SdlPresenter> presenter_;
    std::optional<Pacer> pacer_;
    std::deque<Event> events_;
    bool foreign_ = false;
    bool programWindow_ = false;
    bool shown_ = false;  // a program window is shown once there is something to show
    Rect view_;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<DesktopHold> hold_;
    std::vector<Rect> monitors_;  // the saver's: the primary first
    ScreenBorrower* borrower_ = nullptr;  // of the screen drawn in the window's surface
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
