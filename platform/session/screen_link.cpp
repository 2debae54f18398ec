#include "session/screen_link.h"

#include "gdi/gdi_internal.h"
#include "kernel/kernel_internal.h"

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

void Attach(display::Display& display, const gdi::Surface& screen) {
    display.AttachScreen({screen.pixels.data(), screen.width, screen.height, screen.width, gdi::HardwareColors(), &gdi::SettleScreen});
}
}  // namespace

void ConnectScreen(display::Display& display) {
    const display::Size size = display.ScreenSize();
    // Drawn where the display shows it when it lends the memory, so that nothing is copied; a
    // palette screen holds indices, which the display must turn into colours, and borrows nothing.
    const kernel::PlatformSettings& settings = kernel::Settings();
    uint32_t* lent = settings.screenBits != 24 ? nullptr : display.LendScreen([&display] {
        if (const gdi::Surface* own = gdi::KeepScreen()) Attach(display, *own);
    });
    Attach(display, gdi::CreateScreen(size.width, size.height, settings.screenBits, lent));
    gdi::LogScreenBltsTo(settings.bltLog);
    gdi::SetScreenObserver([&display](const RECT& r, gdi::ScreenWrite how) {
        display.ScreenChanged({r.left, r.top, r.right, r.bottom}, ChangeOf(how));
    });
}

void DisconnectScreen(display::Display& display) {
    gdi::SetScreenObserver(nullptr);
    gdi::LogScreenBltsTo({});
    // Lent pixels go with the display: the screen goes before them.
    if (const gdi::Surface* screen = gdi::Screen(); screen && screen->Lent()) gdi::AttachScreen(nullptr);
    display.AttachScreen({});
}

}  // namespace win16::session
