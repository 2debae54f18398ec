#include "x11_root_window.h"

#include <X11/Xlib.h>

#include "x11_errors.h"

namespace win16::display {

uint32_t X11RootWindow() {
    X11KeepErrorHandlers();
    ::Display* connection = XOpenDisplay(nullptr);
    if (!connection) return 0;
    uint32_t root = static_cast<uint32_t>(DefaultRootWindow(connection));
    XCloseDisplay(connection);
    return root;
}

}  // namespace win16::display
