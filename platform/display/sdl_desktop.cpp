// The saver's windows on every monitor and its hold on the keyboard and pointer.
#include "sdl_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

#ifdef WIN16_HAVE_X11
#include <X11/Xlib.h>
#include <poll.h>

#include "x11_stacking.h"
#endif
#ifdef WIN16_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#ifdef WIN16_HAVE_XINERAMA
#include <X11/extensions/Xinerama.h>
#endif

namespace win16::display {

namespace {

bool OnX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

bool OnXWayland() {
#ifdef WIN16_HAVE_X11
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const bool xwayland = X11IsXWayland(display);
    XCloseDisplay(display);
    return xwayland;
#else
    return false;
#endif
}

int Width(const Rect& r) { return r.right - r.left; }
int Height(const Rect& r) { return r.bottom - r.top; }

Rect Intersection(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool Overlap(const Rect& a, const Rect& b) { return !Intersection(a, b).Empty(); }

Rect FromSdl(const SDL_Rect& r) { return {r.x, r.y, r.x + r.w, r.y + r.h}; }

// Monitors that show part of another (mirrored outputs, heads laid over each other) need no
// window of their own.
std::vector<Rect> Apart(const std::vector<Rect>& monitors) {
    std::vector<Rect> apart;
    for (const Rect& m : monitors) {
        bool shown = false;
        for (const Rect& a : apart) shown = shown || Overlap(a, m);
        if (!shown && !m.Empty()) apart.push_back(m);
    }
    return apart;
}

bool Same(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Same(const std::vector<Rect>& a, const std::vector<Rect>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i])) return false;
    return true;
}

// A raise that did not stick within a second doubles the wait before the next, up to this: a
// window manager that raises its own window again each time costs a few raises a second.
constexpr uint32_t kFirstRaiseGapMs = 25, kLongestRaiseGapMs = 400;

constexpr const char* kCoverTitle = "Orvanel cover";
constexpr int kMostFullScreenAsks = 8;
constexpr uint32_t kSettleMs = 500;

#ifdef WIN16_HAVE_X11
struct X11Window {
    ::Display* display = nullptr;
    ::Window window = 0;
};

bool X11Of(SDL_Window* w, X11Window& out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return true;
}

#ifdef WIN16_HAVE_XINERAMA
// The heads of the X server's Xinerama extension, the first (the primary) first.
std::vector<Rect> XineramaHeads() {
    std::vector<Rect> heads;
    ::Display* display = XOpenDisplay(nullptr);  // before any window: a short connection of our own
    if (!display) return heads;
    int eventBase = 0, errorBase = 0, count = 0;
    if (XineramaQueryExtension(display, &eventBase, &errorBase) && XineramaIsActive(display)) {
        if (XineramaScreenInfo* screens = XineramaQueryScreens(display, &count)) {
            for (int i = 0; i < count; ++i)
                heads.push_back(Rect{screens[i].x_org, screens[i].y_org, screens[i].x_org + screens[i].width,
                                     screens[i].y_org + screens[i].height});
            XFree(screens);
        }
    }
    XCloseDisplay(display);
    return heads;
}
#endif

int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// Focus may fail (the window not viewable yet, the focus held by a grab): that is no reason to
// end the process, which Xlib's default error handler would.
void FocusQuietly(const X11Window& x) {
    XSync(x.display, False);
    int (*previous)(::Display*, XErrorEvent*) = XSetErrorHandler(IgnoreXError);
    XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime);
    XSync(x.display, False);
    XSetErrorHandler(previous);
}
#endif

}  // namespace

std::vector<Rect> DesktopMonitors() {
    std::vector<Rect> monitors;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0) monitors.push_back(FromSdl(r));
    }
#ifdef WIN16_HAVE_XINERAMA
    if (OnX11()) {
        std::vector<Rect> heads = XineramaHeads();
        if (heads.size() > monitors.size()) monitors = heads;
    }
#endif
#ifdef WIN16_HAVE_X11
    // RandR's monitors, which hold those made without an output (xrandr --setmonitor) too.
    if (OnX11()) {
        if (::Display* display = XOpenDisplay(nullptr)) {
            std::vector<Rect> randr = X11RandrMonitors(display);
            XCloseDisplay(display);
            if (randr.size() > monitors.size()) monitors = randr;
        }
    }
#endif
    return Apart(monitors);
}

SDL_Window* CreateSaverWindow(const Rect& bounds, int index, const char* title) {
    if (OnX11() && OnXWayland()) {
        // A Wayland compositor shows an X window as its window manager places it: weston keeps
        // its panel over an override-redirect window and gives none the keyboard. A full-screen
        // window is put above everything on its output and is given the keyboard.
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "0");
        return SDL_CreateWindow(title, bounds.left, bounds.top, Width(bounds), Height(bounds),
                                SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALWAYS_ON_TOP |
                                    SDL_WINDOW_SKIP_TASKBAR);
    }
    if (OnX11()) {
        // Left set: a renderer may make the X window again (to add OpenGL), and it must stay ours.
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
        return SDL_CreateWindow(title, bounds.left, bounds.top, Width(bounds), Height(bounds),
                                SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
    }
    return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED_DISPLAY(index), SDL_WINDOWPOS_CENTERED_DISPLAY(index), Width(bounds),
                            Height(bounds), SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALWAYS_ON_TOP);
}

bool X11PointerInWindow(SDL_Window* window, int& x, int& y) {
#ifdef WIN16_HAVE_X11
    X11Window xw;
    if (!X11Of(window, xw)) return false;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(xw.display, xw.window, &root, &child, &rootX, &rootY, &winX, &winY, &mask)) return false;
    x = winX;
    y = winY;
    return true;
#else
    (void)window, (void)x, (void)y;
    return false;
#endif
}

bool X11EventsWaiting(SDL_Window* window) {
#ifdef WIN16_HAVE_X11
    X11Window xw;
    if (!X11Of(window, xw)) return true;
    XFlush(xw.display);  // what the pump would have sent on: nothing, mostly, and then no call
    if (XQLength(xw.display) > 0) return true;
    pollfd fd{ConnectionNumber(xw.display), POLLIN, 0};
    return poll(&fd, 1, 0) != 0;  // an error too: the pump finds it
#else
    (void)window;
    return true;
#endif
}

bool X11WindowOnDesktop(SDL_Window* window, Rect& where) {
#ifdef WIN16_HAVE_X11
    X11Window xw;
    XWindowAttributes attributes;
    if (!X11Of(window, xw) || !XGetWindowAttributes(xw.display, xw.window, &attributes)) return false;
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(xw.display, xw.window, attributes.root, 0, 0, &x, &y, &child)) return false;
    where = {x, y, x + attributes.width, y + attributes.height};
    return true;
#else
    (void)window, (void)where;
    return false;
#endif
}

void ScreenForWindow(SDL_Window* window, int& width, int& height) {
    SDL_GetWindowSize(window, &width, &height);
    Rect where;
    if (!X11WindowOnDesktop(window, where)) return;
    const int cx = where.left + Width(where) / 2, cy = where.top + Height(where) / 2;
    for (const Rect& monitor : DesktopMonitors()) {
        if (cx < monitor.left || cx >= monitor.right || cy < monitor.top || cy >= monitor.bottom) continue;
        if (width < Width(monitor) || height < Height(monitor)) {
            width = Width(monitor);
            height = Height(monitor);
        }
        return;
    }
}

void X11FollowWindow(SDL_Window* window) {
#ifdef WIN16_HAVE_X11
    X11Window x;
    XWindowAttributes attributes;
    if (X11Of(window, x) && XGetWindowAttributes(x.display, x.window, &attributes))
        XSelectInput(x.display, x.window, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
#else
    (void)window;
#endif
}

DesktopHold::DesktopHold(SDL_Window* screenWindow, const std::vector<Rect>& monitors)
    : screen_(screenWindow), x11_(OnX11()) {
    monitors_ = monitors.empty() ? std::vector<Rect>(1) : monitors;
    const std::vector<Rect> covered = Covers(monitors_);
    for (size_t i = 0; i < covered.size(); ++i) {
        if (SDL_Window* cover = CreateSaverWindow(covered[i], static_cast<int>(i + 1), kCoverTitle)) {
            covers_.push_back(cover);
            Paint(cover);
        }
    }
#ifdef WIN16_HAVE_X11
    if (x11_) {
        // Another window coming over ours is seen by its visibility (where no compositor
        // redirects windows) and by the root's news; SDL reports neither.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        for (SDL_Window* w : covers_) Follow(w);
        Follow(screen_);
        X11Window x;
        if (X11Of(screen_, x)) {
            randrEvents_ = X11WatchDesktop(x.display);
            screenSize_ = X11ScreenBounds(x.display);
            xwayland_ = X11IsXWayland(x.display);
            stateChanged_ = xwayland_;
        }
        SDL_AddEventWatch(Watch, this);
        Keep();
        // At start another client may hold a grab a moment longer (a menu, a key binding).
        for (int attempt = 0; attempt < 20 && !((keyboardHeld_ || xwayland_) && pointerHeld_); ++attempt) {
            if (attempt) SDL_Delay(50);
            Grab();
        }
        return;
    }
#endif
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    SDL_SetWindowKeyboardGrab(screen_, SDL_TRUE);
}

DesktopHold::~DesktopHold() {
#ifdef WIN16_HAVE_X11
    if (x11_) SDL_DelEventWatch(Watch, this);
    X11Window x;
    if (X11Of(screen_, x)) {
        if (keyboardHeld_) XUngrabKeyboard(x.display, CurrentTime);
        if (pointerHeld_) XUngrabPointer(x.display, CurrentTime);
        XSync(x.display, False);
    }
#endif
    if (!x11_ && screen_) SDL_SetWindowKeyboardGrab(screen_, SDL_FALSE);
    for (SDL_Window* cover : covers_) SDL_DestroyWindow(cover);
}

// Visibility changes of one of our windows are asked for.
void DesktopHold::Follow(SDL_Window* w) {
#ifdef WIN16_HAVE_X11
    X11Window x;
    XWindowAttributes attributes;
    if (X11Of(w, x) && XGetWindowAttributes(x.display, x.window, &attributes))
        XSelectInput(x.display, x.window, attributes.your_event_mask | VisibilityChangeMask);
#else
    (void)w;
#endif
}

void DesktopHold::Paint(SDL_Window* cover) {
    if (SDL_Surface* surface = SDL_GetWindowSurface(cover)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(cover);
    }
}

void DesktopHold::Grab() {
#ifdef WIN16_HAVE_X11
    X11Window x;
    if (!X11Of(screen_, x)) return;
    // On XWayland the compositor has the keyboard, and an X grab holds off X clients alone; kwin
    // then gives the X server's windows no key at all (measured), so none is taken there.
    if (!keyboardHeld_ && !xwayland_)
        keyboardHeld_ = XGrabKeyboard(x.display, x.window, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (!pointerHeld_) {
        // Kept on the primary monitor, where the screen is: every move the pointer makes is a
        // move of the cursor, none is lost at the screen's edge.
        unsigned int events = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        pointerHeld_ = XGrabPointer(x.display, x.window, True, events, GrabModeAsync, GrabModeAsync, x.window, None,
                                    CurrentTime) == GrabSuccess;
    }
    XFlush(x.display);
#endif
}

// Back above every window, with the input focus, the grabs taken again if they were lost. The
// grabs first: SDL's release of them (at a change of focus) is still in the connection's buffer,
// and going out with the grab in one write leaves no moment in which another client could take
// them (a second saver starting tries to).
void DesktopHold::Keep() {
#ifdef WIN16_HAVE_X11
    X11Window x;
    if (!X11Of(screen_, x)) return;
    Grab();
    for (SDL_Window* cover : covers_) {
        X11Window c;
        if (X11Of(cover, c)) XRaiseWindow(c.display, c.window);
    }
    XRaiseWindow(x.display, x.window);
    FocusQuietly(x);
    Grab();  // the focus moved (a grab other than ours ended meanwhile)
#endif
}

// A grab lost is taken back at once, before another client can take it. But SDL 2.26 lets go
// of both grabs at every enter, the one our own grab makes too when another window lies under
// the pointer: the two would answer each other for ever and no other event would get through.
// So after a few such rounds in one batch of events the grab waits for Retake, after the batch.
void DesktopHold::GrabAgain() {
    if (ownCrossing_ && ++ownRegrabs_ > kMostOwnRegrabs) return;
    ownCrossing_ = false;
    Grab();
}

bool DesktopHold::Retake() {
    ownCrossing_ = false;
    ownRegrabs_ = 0;
    if (x11_ && regrab_) keyboardHeld_ = pointerHeld_ = regrab_ = false;
    // On XWayland no keyboard grab is asked for (see Grab): the pointer's is all there is to hold.
    if (!x11_ || ((keyboardHeld_ || xwayland_) && pointerHeld_)) return false;
    Grab();
    return !((keyboardHeld_ || xwayland_) && pointerHeld_);
}

// The covers for the screen's monitors: one on each but the first (the screen's window's), and
// first of all, under them, one over the whole screen where the monitors leave part of it
// unshown (a screen grown past its monitors).
std::vector<Rect> DesktopHold::Covers(const std::vector<Rect>& monitors) const {
    std::vector<Rect> wanted;
    if (!monitors.empty()) wanted.assign(monitors.begin() + 1, monitors.end());
#ifdef WIN16_HAVE_X11
    X11Window x;
    if (x11_ && X11Of(screen_, x)) {
        const Rect screen = X11ScreenBounds(x.display);
        long long shown = 0;
        for (const Rect& m : monitors) {
            const Rect part = Intersection(m, screen);
            if (!part.Empty()) shown += static_cast<long long>(Width(part)) * Height(part);
        }
        if (shown < static_cast<long long>(Width(screen)) * Height(screen)) wanted.insert(wanted.begin(), screen);
    }
#endif
    return wanted;
}

// The screen's window on the first monitor, covers for the rest. The program's screen keeps its
// size: the presenter letterboxes it.
void DesktopHold::LayOut(const std::vector<Rect>& monitors) {
    if (monitors.empty()) return;
    SDL_SetWindowPosition(screen_, monitors[0].left, monitors[0].top);
    SDL_SetWindowSize(screen_, Width(monitors[0]), Height(monitors[0]));
    const std::vector<Rect> wanted = Covers(monitors);
    while (covers_.size() > wanted.size()) {
        SDL_DestroyWindow(covers_.back());
        covers_.pop_back();
    }
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (i < covers_.size()) {
            SDL_SetWindowPosition(covers_[i], wanted[i].left, wanted[i].top);
            SDL_SetWindowSize(covers_[i], Width(wanted[i]), Height(wanted[i]));
        } else if (SDL_Window* cover = CreateSaverWindow(wanted[i], static_cast<int>(i + 1), kCoverTitle)) {
            covers_.push_back(cover);
            Follow(cover);
        }
    }
    for (SDL_Window* cover : covers_) Paint(cover);
    monitors_ = monitors;
    Keep();
}

void DesktopHold::Tick() {
#ifdef WIN16_HAVE_X11
    if (!x11_) return;
    X11Window x;
    if (!X11Of(screen_, x)) return;
    if (std::exchange(screenMoved_, false)) {
        std::vector<Rect> monitors = Apart(X11RandrMonitors(x.display));
        if (monitors.empty()) monitors = DesktopMonitors();
        const Rect screen = X11ScreenBounds(x.display);
        if (!monitors.empty() && (!Same(monitors, monitors_) || !Same(screen, screenSize_))) {
            screenSize_ = screen;
            LayOut(monitors);
            screenChanged_ = true;
            lastRaise_ = nextRaise_ = SDL_GetTicks();
        }
    }
    if (xwayland_ && std::exchange(stateChanged_, false)) {
        // A full-screen request made before the compositor's window manager took the window
        // (weston) is lost: asked again, a few times at most, when the window's state changes.
        bool all = true;
        std::vector<SDL_Window*> ours = covers_;
        ours.push_back(screen_);
        for (SDL_Window* w : ours) {
            X11Window o;
            if (X11Of(w, o) && !X11FullScreen(o.display, o.window)) all = false;
        }
        if (!all) ++fullScreenAsks_;
        if (all && !fullScreenAt_) fullScreenAt_ = SDL_GetTicks();
    }
    if (!restacked_ || !SDL_TICKS_PASSED(SDL_GetTicks(), nextRaise_)) return;
    restacked_ = false;
    std::vector<unsigned long> ours;
    for (SDL_Window* cover : covers_) {
        X11Window c;
        if (X11Of(cover, c)) ours.push_back(c.window);
    }
    ours.push_back(x.window);
    if (!X11OthersAbove(x.display, ours)) return;
    const uint32_t now = SDL_GetTicks();
    raiseGap_ = now - lastRaise_ < 1000 ? std::min(std::max(raiseGap_ * 2, kFirstRaiseGapMs), kLongestRaiseGapMs) : kFirstRaiseGapMs;
    lastRaise_ = now;
    nextRaise_ = now + raiseGap_;
    Keep();
#endif
}

bool DesktopHold::Settling() const {
    if (!xwayland_) return false;
    if (!fullScreenAt_) return fullScreenAsks_ < kMostFullScreenAsks;
    return !SDL_TICKS_PASSED(SDL_GetTicks(), *fullScreenAt_ + kSettleMs);
}

std::optional<uint32_t> DesktopHold::Due() const {
    if (screenMoved_) return SDL_GetTicks();
    if (fullScreenAt_ && Settling()) return *fullScreenAt_ + kSettleMs;
    if (restacked_) return nextRaise_;
    return std::nullopt;
}

bool DesktopHold::Handle(const SDL_Event& e) {
    if (e.type == SDL_SYSWMEVENT) return true;  // seen by Watch already
    if (e.type != SDL_WINDOWEVENT) return false;
    SDL_Window* window = SDL_GetWindowFromID(e.window.windowID);
    bool cover = false;
    for (SDL_Window* c : covers_) cover = cover || c == window;
    if (cover && (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        Paint(window);
        return true;
    }
    return false;
}

// Runs as SDL reads each event from the desktop, not when the program next asks for input: SDL
// lets go of the keyboard and the pointer whenever its window gains or loses the focus (it
// ungrabs what it did not grab itself), and they are taken again at once. The focus itself is
// not taken back here: on XWayland the compositor's window manager gives it straight back to
// the window it chose, and each would answer the other for ever. Nothing else is done here,
// inside SDL's reading of events; Tick does it.
int DesktopHold::Watch(void* self, SDL_Event* e) {
    auto* hold = static_cast<DesktopHold*>(self);
#ifdef WIN16_HAVE_X11
    if (e->type == SDL_SYSWMEVENT && e->syswm.msg && e->syswm.msg->subsystem == SDL_SYSWM_X11) {
        XEvent& xe = e->syswm.msg->msg.x11.event;
        switch (xe.type) {
        case VisibilityNotify:
            if (xe.xvisibility.state != VisibilityUnobscured)
                hold->restacked_ = true;
            else  // uncovered: the window that was over ours went, perhaps with a grab we asked for in vain
                hold->Grab();
            break;
        case PropertyNotify:
            if (hold->xwayland_ && hold->fullScreenAsks_ < kMostFullScreenAsks) hold->stateChanged_ = true;
            break;
        case MapNotify:
        case ConfigureNotify:
        case CirculateNotify:
            // On the root: a window mapped, moved or restacked (ours too: a window manager may
            // lower ours). Each is looked at in Tick, once for a batch.
            hold->restacked_ = true;
            break;
        // A grab of ours ended (the server tells by focus and crossing events of the "ungrab"
        // kind): whoever let go of it, SDL or a race with another client's, it is taken again.
        case FocusIn:
        case FocusOut:
            if (xe.xfocus.mode == NotifyUngrab) {
                hold->keyboardHeld_ = false;
                hold->GrabAgain();
            }
            break;
        case EnterNotify:
        case LeaveNotify:
            if (xe.type == EnterNotify && xe.xcrossing.mode == NotifyGrab) hold->ownCrossing_ = true;
            if (xe.xcrossing.mode == NotifyUngrab) {
                hold->pointerHeld_ = false;
                hold->GrabAgain();
            }
            // SDL lets go of both grabs as it handles the pointer entering its window, after this
            // watch has seen the event and without a word: they are taken again once it is done.
            if (xe.type == EnterNotify) hold->regrab_ = true;
            break;
        default:
#ifdef WIN16_HAVE_XRANDR
            if (hold->randrEvents_ >= 0 && (xe.type == hold->randrEvents_ + RRScreenChangeNotify ||
                                            xe.type == hold->randrEvents_ + RRNotify)) {
                XRRUpdateConfiguration(&xe);
                hold->screenMoved_ = true;
            }
#endif
            break;
        }
    }
#endif
#ifdef WIN16_HAVE_X11
    // A window manager that offers the focus (WM_TAKE_FOCUS, which SDL's windows take part in,
    // as kwin sends it) is answered by taking it, once for each offer: no loop.
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_TAKE_FOCUS &&
        SDL_GetWindowFromID(e->window.windowID) == hold->screen_) {
        X11Window x;
        if (X11Of(hold->screen_, x)) FocusQuietly(x);
    }
#endif
    if (e->type == SDL_WINDOWEVENT && SDL_GetWindowFromID(e->window.windowID) == hold->screen_ &&
        (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST || e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
         e->window.event == SDL_WINDOWEVENT_SHOWN)) {
        hold->keyboardHeld_ = hold->pointerHeld_ = false;
        hold->Grab();
    }
    return 0;
}

}  // namespace win16::display
