#include "session/screen_link.h"

#include "gdi/gdi_internal.h"

namespace win16::session {

namespace {
display::Change ChangeOf(gdi::ScreenWrite how) {
    switch (how) {
    case gdi::ScreenWrite::Strip: return display::Change::Strip;
    case gdi::ScreenWrite::Line: return display::Change::Line;
    case gdi::ScreenWrite::Drawn: break;
    }
    return display::Change::Drawn;
}
}  // namespace

void ConnectScreen(display::Display& display) {
    const display::Size size = display.ScreenSize();
    gdi::Surface& screen = gdi::CreateScreen(size.width, size.height);
    display.AttachScreen({screen.pixels.data(), screen.width, screen.height, screen.width});
    gdi::SetScreenObserver([&display](const RECT& r, gdi::ScreenWrite how) {
        display.ScreenChanged({r.left, r.top, r.right, r.bottom}, ChangeOf(how));
    });
}

void DisconnectScreen(display::Display& display) {
    gdi::SetScreenObserver(nullptr);
    display.AttachScreen({});
}

}  // namespace win16::session
