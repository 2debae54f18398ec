// GDI's screen on the display, both ways across. Out: GDI makes the screen at the display's size
// (in memory the display lends, when it lends) and tells the display's screen sink of every
// change as it makes it. Back: the display, as the lender, asks for its memory back, and the
// screen moves into GDI's own. The only place that knows both GDI and the display's screen
// roles (display.h); docs/screen-and-presents.md follows a BitBlt across it.
#pragma once

#include "display/display.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"

namespace win16::session {

// Connected while it lives: made after the display opens, gone before it closes.
class ScreenBridge final : private gdi::ScreenObserver, private display::ScreenBorrower {
public:
    // The screen's depth and the copy log come from `settings`.
    ScreenBridge(display::Display& display, const kernel::PlatformSettings& settings);
    ~ScreenBridge();
    ScreenBridge(const ScreenBridge&) = delete;
    ScreenBridge& operator=(const ScreenBridge&) = delete;

private:
    // GDI's output, on to the display.
    void ScreenWritten(const RECT& touched, gdi::ScreenWrite how) override;
    // The display takes back the memory it lent.
    void ReturnScreen() override;

    display::Display& display_;
};

}  // namespace win16::session
