#include "x11_stacking.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#ifdef WIN16_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif

#include <algorithm>
#include <string>

namespace win16::display {

namespace {

int IgnoreError(::Display*, XErrorEvent*) { return 0; }

// Requests about windows that may be gone by the time they arrive: their errors are waited for
// here and dropped, not left to a handler that would end the process.
class QuietErrors {
public:
    explicit QuietErrors(::Display* display) : display_(display) {
        XSync(display_, False);
        previous_ = XSetErrorHandler(IgnoreError);
    }
    ~QuietErrors() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    ::Display* display_;
    XErrorHandler previous_;
};

bool Overlap(const XWindowAttributes& a, const XWindowAttributes& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

int X11WatchDesktop(::Display* display) {
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, root, &attributes))
        XSelectInput(display, root, attributes.your_event_mask | SubstructureNotifyMask);
    int eventBase = -1;
#ifdef WIN16_HAVE_XRANDR
    int errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        XRRSelectInput(display, root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    } else {
        eventBase = -1;
    }
#endif
    XFlush(display);
    return eventBase;
}

bool X11OthersAbove(::Display* display, const std::vector<unsigned long>& ours) {
    const ::Window root = DefaultRootWindow(display);
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    QuietErrors quiet(display);
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return false;
    std::vector<XWindowAttributes> mine;
    size_t lowest = count;
    bool covered = false;
    for (size_t i = 0; i < count && !covered; ++i) {  // bottom to top
        const bool own = std::find(ours.begin(), ours.end(), children[i]) != ours.end();
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput)
            continue;
        if (own) {
            lowest = std::min(lowest, i);
            mine.push_back(a);
            continue;
        }
        if (lowest == count) continue;  // below all of ours
        for (const XWindowAttributes& m : mine) covered = covered || Overlap(a, m);
    }
    if (children) XFree(children);
    return covered;
}

std::vector<Rect> X11RandrMonitors(::Display* display) {
    std::vector<Rect> monitors;
#ifdef WIN16_HAVE_XRANDR
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 105)
        return monitors;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (!info) return monitors;
    for (int i = 0; i < count; ++i) {
        const Rect r{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
        if (r.Empty()) continue;
        if (info[i].primary) monitors.insert(monitors.begin(), r);
        else monitors.push_back(r);
    }
    XRRFreeMonitors(info);
#else
    (void)display;
#endif
    return monitors;
}

bool X11IsXWayland(::Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return true;
    bool xwayland = false;
#ifdef WIN16_HAVE_XRANDR
    int major = 0, minor = 0;
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105)
        return false;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), False, &count);
    for (int i = 0; info && i < count && !xwayland; ++i) {
        if (char* name = XGetAtomName(display, info[i].name)) {
            xwayland = std::string(name).rfind("XWAYLAND", 0) == 0;
            XFree(name);
        }
    }
    if (info) XRRFreeMonitors(info);
#endif
    return xwayland;
}

bool X11FullScreen(::Display* display, unsigned long window) {
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool is = false;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) is = is || atoms[i] == fullScreen;
    }
    if (data) XFree(data);
    if (is) return true;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // add
    e.xclient.data.l[1] = static_cast<long>(fullScreen);
    e.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display);
    return false;
}

Rect X11ScreenBounds(::Display* display) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &attributes)) return {};
    return {0, 0, attributes.width, attributes.height};
}

}  // namespace win16::display
