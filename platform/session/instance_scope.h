// The scope of the program's instance lock: the screen or window the run draws on. A second
// saver on the same screen sees the first (hPrevInstance), as the program expects; copies on
// different screens or windows (xscreensaver starts one per screen, its settings one for the
// preview) do not block each other.
//
//   headless                      a headless run
//   x11:HOST:D.S                  our own window, or the root, of screen S of X display HOST:D
//   x11:HOST:D/window:0xID        another program's window (ids are unique per X display)
//   wayland:NAME                  a Wayland desktop without X
#pragma once

#include <cstdint>
#include <string>

namespace win16::session {

std::string InstanceScope(bool headless, uint32_t window, const char* xDisplay, const char* waylandDisplay);

// An X display name as "HOST:D.S" (withScreen) or "HOST:D", so that ":0", ":0.0" and "unix:0"
// agree. A name that does not parse is kept as given.
std::string NormalizedXDisplay(const std::string& name, bool withScreen);

}  // namespace win16::session
