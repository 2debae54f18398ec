// Choosing and opening the display the platform settings ask for.
#pragma once

#include <memory>
#include <string>

#include "display/display.h"
#include "kernel/kernel.h"
#include "session/target_window.h"

namespace win16::session {

struct DisplayRequest {
    bool fullScreen = false;  // the program is about to cover the screen (a saver run)
    WindowRequest window;     // another program's window to draw into, for a real display
};

struct DisplayChoice {
    std::unique_ptr<display::Display> display;  // null when none can be had
    int exitCode = 0;                           // then: 1 no display, 2 a script or window id that cannot be used
    std::string error;                          // then: one line for stderr
    bool headless = false;
    bool wayland = false;                       // the native Wayland display
    uint32_t window = 0;                        // the X window drawn into; 0 for our own
    bool screenRoot = false;                    // that window is the screen's root
};

// Opens the display of WIN16_DISPLAY ("headless", "wayland" or "sdl"); without one, a script
// means headless, a Wayland desktop the native Wayland display where the compositor offers what
// it needs, and otherwise SDL when the build has it and a desktop is there. A headless
// display with a script makes the platform clock virtual. A real display shows a saver run full
// screen, or draws into the window asked for.
DisplayChoice OpenDisplay(const kernel::PlatformSettings& settings, const DisplayRequest& request = {});

// The headless screen size the settings give: WIN16_SCREEN, else 640x480.
void HeadlessScreenSize(const kernel::PlatformSettings& settings, int& width, int& height);

}  // namespace win16::session
