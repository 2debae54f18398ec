// The screen between GDI and the display: GDI draws it in its own memory, the display reads it
// and is told of each change as GDI makes it (the rectangle, and whether it was a reveal's strip
// or a pen's line, which the display may pace).
#pragma once

#include "display/display.h"

namespace win16::session {

// Makes GDI's screen at the display's size and tells the display of it and of every change.
void ConnectScreen(display::Display& display);
// Stops telling the display; it no longer reads the screen.
void DisconnectScreen(display::Display& display);

}  // namespace win16::session
