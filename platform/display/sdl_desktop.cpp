// The saver's windows on every monitor and its hold on the keyboard and pointer.
#include "sdl_desktop.h"

#include <SDL_syswm.h>

#include <cstring>

#ifdef WIN16_HAVE_X11
#include <X11/Xlib.h>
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

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

#ifdef WIN16_HAVE_X11
struct X11Window {
    Display* display = nullptr;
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
std::vector<SDL_Rect> XineramaHeads() {
    std::vector<SDL_Rect> heads;
    Display* display = XOpenDisplay(nullptr);  // before any window: a short connection of our own
    if (!display) return heads;
    int eventBase = 0, errorBase = 0, count = 0;
    if (XineramaQueryExtension(display, &eventBase, &errorBase) && XineramaIsActive(display)) {
        if (XineramaScreenInfo* screens = XineramaQueryScreens(display, &count)) {
            for (int i = 0; i < count; ++i)
                heads.push_back(SDL_Rect{screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
            XFree(screens);
        }
    }
    XCloseDisplay(display);
    return heads;
}
#endif

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Focus may fail (the window not viewable yet, the focus held by a grab): that is no reason to
// end the process, which Xlib's default error handler would.
void FocusQuietly(const X11Window& x) {
    XSync(x.display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreXError);
    XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime);
    XSync(x.display, False);
    XSetErrorHandler(previous);
}
#endif

}  // namespace

std::vector<SDL_Rect> DesktopMonitors() {
    std::vector<SDL_Rect> monitors;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0) monitors.push_back(r);
    }
#ifdef WIN16_HAVE_XINERAMA
    if (OnX11()) {
        std::vector<SDL_Rect> heads = XineramaHeads();
        if (heads.size() > monitors.size()) monitors = heads;
    }
#endif
    // Monitors that show part of another (mirrored outputs, heads laid over each other) need no
    // window of their own.
    std::vector<SDL_Rect> apart;
    for (const SDL_Rect& m : monitors) {
        bool shown = false;
        for (const SDL_Rect& a : apart) shown = shown || Overlap(a, m);
        if (!shown && m.w > 0 && m.h > 0) apart.push_back(m);
    }
    return apart;
}

SDL_Window* CreateSaverWindow(const SDL_Rect& bounds, int index, const char* title) {
    if (OnX11()) {
        // Left set: a renderer may make the X window again (to add OpenGL), and it must stay ours.
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
        return SDL_CreateWindow(title, bounds.x, bounds.y, bounds.w, bounds.h,
                                SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
    }
    return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED_DISPLAY(index), SDL_WINDOWPOS_CENTERED_DISPLAY(index), bounds.w,
                            bounds.h, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALWAYS_ON_TOP);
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

DesktopHold::DesktopHold(SDL_Window* screenWindow, const std::vector<SDL_Rect>& monitors)
    : screen_(screenWindow), x11_(OnX11()) {
    for (size_t i = 1; i < monitors.size(); ++i) {
        if (SDL_Window* cover = CreateSaverWindow(monitors[i], static_cast<int>(i), "Orvanel")) {
            covers_.push_back(cover);
            Paint(cover);
        }
    }
#ifdef WIN16_HAVE_X11
    if (x11_) {
        // Another window coming over ours is seen by its visibility, which SDL does not report.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        std::vector<SDL_Window*> ours = covers_;
        ours.push_back(screen_);
        for (SDL_Window* w : ours) {
            X11Window x;
            XWindowAttributes attributes;
            if (X11Of(w, x) && XGetWindowAttributes(x.display, x.window, &attributes))
                XSelectInput(x.display, x.window, attributes.your_event_mask | VisibilityChangeMask);
        }
        SDL_AddEventWatch(Watch, this);
        Keep();
        // At start another client may hold a grab a moment longer (a menu, a key binding).
        for (int attempt = 0; attempt < 20 && !(keyboardHeld_ && pointerHeld_); ++attempt) {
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
    if (!keyboardHeld_)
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

bool DesktopHold::Retake() {
    if (x11_ && regrab_) keyboardHeld_ = pointerHeld_ = regrab_ = false;
    if (!x11_ || (keyboardHeld_ && pointerHeld_)) return false;
    Grab();
    return !(keyboardHeld_ && pointerHeld_);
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
// ungrabs what it did not grab itself), and they are taken again at once, with the focus.
int DesktopHold::Watch(void* self, SDL_Event* e) {
    auto* hold = static_cast<DesktopHold*>(self);
#ifdef WIN16_HAVE_X11
    if (e->type == SDL_SYSWMEVENT && e->syswm.msg && e->syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& xe = e->syswm.msg->msg.x11.event;
        if (xe.type == VisibilityNotify && xe.xvisibility.state != VisibilityUnobscured) hold->Keep();
        // Uncovered: the window that was over ours went, perhaps with a grab we asked for in vain.
        if (xe.type == VisibilityNotify && xe.xvisibility.state == VisibilityUnobscured) hold->Grab();
        // A grab of ours ended (the server tells by focus and crossing events of the "ungrab"
        // kind): whoever let go of it, SDL or a race with another client's, it is taken again.
        bool keyboardLost = (xe.type == FocusIn || xe.type == FocusOut) && xe.xfocus.mode == NotifyUngrab;
        bool pointerLost = (xe.type == EnterNotify || xe.type == LeaveNotify) && xe.xcrossing.mode == NotifyUngrab;
        if (keyboardLost) hold->keyboardHeld_ = false;
        if (pointerLost) hold->pointerHeld_ = false;
        if (keyboardLost || pointerLost) hold->Grab();
        // SDL lets go of both grabs as it handles the pointer entering its window, after this
        // watch has seen the event and without a word: they are taken again once it is done.
        if (xe.type == EnterNotify) hold->regrab_ = true;
    }
#endif
    if (e->type == SDL_WINDOWEVENT && SDL_GetWindowFromID(e->window.windowID) == hold->screen_ &&
        (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST || e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
         e->window.event == SDL_WINDOWEVENT_SHOWN)) {
        hold->keyboardHeld_ = hold->pointerHeld_ = false;
        hold->Keep();
    }
    return 0;
}

}  // namespace win16::display
