// The SDL2 display: the screen in a real window (full screen for the saver), real input, the
// monotonic clock, and window drawing paced like the hardware the program was written for.
// Built only when SDL2 is found (WIN16_HAVE_SDL).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display.h"

namespace win16::display {

struct SdlOptions {
    int width = 0;             // screen size; 0 means the desktop's size (full screen) or 800x600
    int height = 0;
    bool fullScreen = false;   // the saver: full screen, above other windows
    uint64_t foreignWindow = 0;  // an X window to draw into (xscreensaver's), 0 for our own
    bool pace = true;          // the reveal's strips take display time (platform setting WIN16_PACE)
    // The window is the program's window: it shows the part of the screen the program's windows
    // cover, with the topmost one's caption, and no desktop around them (the configuration
    // dialog on a desktop, when no screen size is given).
    bool programWindow = false;
};

// Null with a one-line reason in `error` when no display can be opened.
std::unique_ptr<Display> CreateSdlDisplay(const SdlOptions& options, std::string& error);

}  // namespace win16::display
