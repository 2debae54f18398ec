// Choosing and opening the display the platform settings ask for.
#pragma once

#include <memory>
#include <string>

#include "display/display.h"
#include "kernel/kernel_internal.h"

namespace win16::session {

struct DisplayChoice {
    std::unique_ptr<display::Display> display;  // null when none can be had
    int exitCode = 0;                           // then: 1 no display, 2 a script that cannot be used
    std::string error;                          // then: one line for stderr
};

// Opens the display of WIN16_DISPLAY ("headless" or "sdl"); without one, a script means
// headless, and otherwise SDL is used when the build has it and a desktop is there. A headless
// display with a script makes the platform clock virtual. `fullScreen`: the program is about to
// cover the screen (a saver run), which a real display shows full screen.
DisplayChoice OpenDisplay(const kernel::PlatformSettings& settings, bool fullScreen);

// The headless screen size the settings give: WIN16_SCREEN, else 640x480.
void HeadlessScreenSize(const kernel::PlatformSettings& settings, int& width, int& height);

}  // namespace win16::session
