#include "x11_errors.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

namespace win16::display {

namespace {

// Xlib's handlers take no user data, so what they need is kept here for the process.
struct ErrorState {
    X11ErrorClaim claim = nullptr;
    void* owner = nullptr;
    std::set<std::pair<int, int>> logged;  // (error code, request code) already reported
};

ErrorState& State() {
    static ErrorState state;
    return state;
}

int OnError(::Display* connection, XErrorEvent* error) {
    ErrorState& state = State();
    if (state.claim && state.claim(state.owner, error->resourceid, error->error_code)) return 0;
    if (!state.logged.insert({error->error_code, error->request_code}).second) return 0;
    char text[128] = "";
    XGetErrorText(connection, error->error_code, text, sizeof text);
    std::fprintf(stderr, "orvanel: X error ignored: %s (request %d.%d, resource 0x%lx); further ones of this kind are not shown\n",
                 text, error->request_code, error->minor_code, error->resourceid);
    return 0;
}

int OnIoError(::Display* connection) {
    const char* name = connection ? DisplayString(connection) : nullptr;
    std::fprintf(stderr, "orvanel: the X server%s%s closed the connection; ending\n", name ? " at " : "", name ? name : "");
    std::exit(1);
}

}  // namespace

void X11KeepErrorHandlers() {
    XSetErrorHandler(OnError);
    XSetIOErrorHandler(OnIoError);
    // A write to a server that has gone would otherwise end the process by SIGPIPE before Xlib
    // sees the broken connection and calls OnIoError; ignored, the write fails and OnIoError runs.
    std::signal(SIGPIPE, SIG_IGN);
}

void X11SetErrorClaim(X11ErrorClaim claim, void* owner) {
    State().claim = claim;
    State().owner = owner;
}

}  // namespace win16::display
