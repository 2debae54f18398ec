// The root window of the X screen that $DISPLAY names, for drawing "on the root" as X programs do.
#pragma once

#include <cstdint>

namespace win16::display {

// 0 when no X display can be opened.
uint32_t X11RootWindow();

}  // namespace win16::display
