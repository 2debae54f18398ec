#include "session/screen_bridge.h"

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

void Attach(display::ScreenSink& sink, const gdi::Surface& screen) {
    sink.AttachScreen({screen.pixels.data(), screen.width, screen.height, screen.width, gdi::HardwareColors(), &gdi::SettleScreen});
}
}  // namespace

ScreenBridge::ScreenBridge(display::Display& display, const kernel::PlatformSettings& settings) : display_(display) {
    const display::Size size = display.ScreenSize();
    // Drawn where the display shows it when it lends the memory, so that nothing is copied; a
    // palette screen holds indices, which the display must turn into colours, and borrows nothing.
    uint32_t* lent = settings.screenBits != 24 ? nullptr : display.LendScreen(*this);
    Attach(display, gdi::CreateScreen(size.width, size.height, settings.screenBits, lent));
    gdi::LogScreenBltsTo(settings.bltLog);
    gdi::SetScreenObserver(this);
}

ScreenBridge::~ScreenBridge() {
    gdi::SetScreenObserver(nullptr);
    gdi::LogScreenBltsTo({});
    // Lent pixels go with the display: the screen goes before them.
    if (const gdi::Surface* screen = gdi::Screen(); screen && screen->Lent()) gdi::AttachScreen(nullptr);
    display_.AttachScreen({});
}

void ScreenBridge::ScreenWritten(const RECT& touched, gdi::ScreenWrite how) {
    display_.ScreenChanged({touched.left, touched.top, touched.right, touched.bottom}, ChangeOf(how));
}

void ScreenBridge::ReturnScreen() {
    if (const gdi::Surface* own = gdi::KeepScreen()) Attach(display_, *own);
}

}  // namespace win16::session
