#include "x11_window_watch.h"

#include <X11/Xlib.h>

#include "x11_errors.h"

namespace win16::display {

namespace {

constexpr std::chrono::milliseconds kUnmapGrace{500};

// One watch at a time: the process's X errors are claimed by the one in force.
X11WindowWatch* active = nullptr;

bool Claim(void* watch, unsigned long resource, int errorCode) {
    return static_cast<X11WindowWatch*>(watch)->Swallows(resource, errorCode);
}

}  // namespace

std::unique_ptr<X11WindowWatch> X11WindowWatch::Start(uint32_t window) {
    if (active) return nullptr;
    X11KeepErrorHandlers();
    ::Display* connection = XOpenDisplay(nullptr);
    if (!connection) return nullptr;
    std::unique_ptr<X11WindowWatch> watch(new X11WindowWatch(connection, window));
    active = watch.get();
    X11SetErrorClaim(Claim, watch.get());
    XSelectInput(connection, window, StructureNotifyMask);
    XSync(connection, False);  // a window already gone shows here, as BadWindow
    return watch;
}

X11WindowWatch::~X11WindowWatch() {
    XCloseDisplay(connection_);
    X11SetErrorClaim(nullptr, nullptr);
    active = nullptr;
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
