#include "x11_window_watch.h"

#include <X11/Xlib.h>

namespace win16::display {

namespace {

constexpr std::chrono::milliseconds kUnmapGrace{500};

// Xlib's error handler takes no user data and is one for the whole process, so the watch in force
// is found through this pointer, and the handler before ours is kept to pass other errors on.
X11WindowWatch* active = nullptr;
XErrorHandler previous = nullptr;

int OnXError(::Display* connection, XErrorEvent* error) {
    if (active && active->Swallows(error->resourceid, error->error_code)) return 0;
    return previous ? previous(connection, error) : 0;
}

}  // namespace

std::unique_ptr<X11WindowWatch> X11WindowWatch::Start(uint32_t window) {
    if (active) return nullptr;
    ::Display* connection = XOpenDisplay(nullptr);
    if (!connection) return nullptr;
    std::unique_ptr<X11WindowWatch> watch(new X11WindowWatch(connection, window));
    active = watch.get();
    previous = XSetErrorHandler(OnXError);
    XSelectInput(connection, window, StructureNotifyMask);
    XSync(connection, False);  // a window already gone shows here, as BadWindow
    return watch;
}

X11WindowWatch::~X11WindowWatch() {
    XCloseDisplay(connection_);
    XSetErrorHandler(previous);
    active = nullptr;
    previous = nullptr;
}

bool X11WindowWatch::Swallows(unsigned long resource, int errorCode) {
    if (gone_) return true;  // the run is ending: whatever fails now fails because the window went
    if (resource != window_) return false;
    if (errorCode == BadWindow || errorCode == BadDrawable) gone_ = true;
    return true;
}

bool X11WindowWatch::Gone() {
    while (!gone_ && XPending(connection_) > 0) {
        XEvent event;
        XNextEvent(connection_, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window_) gone_ = true;
        else if (event.type == UnmapNotify && event.xunmap.window == window_) unmappedAt_ = std::chrono::steady_clock::now();
        else if (event.type == MapNotify && event.xmap.window == window_) unmappedAt_.reset();
    }
    if (!gone_ && unmappedAt_ && std::chrono::steady_clock::now() - *unmappedAt_ >= kUnmapGrace) gone_ = true;
    return gone_;
}

}  // namespace win16::display
