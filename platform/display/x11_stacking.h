// What the saver's hold asks of the X server about the desktop around its windows: which other
// windows lie over them, and which monitors the screen has now. Requests about other clients'
// windows may fail (a window gone meanwhile); they are made so that such an error ends nothing.
#pragma once

#include <vector>

#include "display.h"

struct _XDisplay;

namespace win16::display {

// Asks for the root window's structure news (windows mapped, moved or restacked, override-
// redirect ones too) and, where the server has RandR, for its screen and monitor changes, on
// the connection the saver's windows were made on. Returns RandR's first event code, or -1
// without RandR.
int X11WatchDesktop(_XDisplay* display);

// True when a window of another client that shows (mapped, drawn) lies above the lowest of
// `ours` in the root's stacking order and over any part of them.
bool X11OthersAbove(_XDisplay* display, const std::vector<unsigned long>& ours);

// The screen's monitors as RandR 1.5 has them, the primary first; empty without RandR 1.5 (or
// with no monitor at all).
std::vector<Rect> X11RandrMonitors(_XDisplay* display);

// Whether the X server is XWayland (a Wayland compositor's X server): its extension says so
// (from XWayland 23 on), or its RandR monitors' names.
bool X11IsXWayland(_XDisplay* display);

// Whether `window` is full screen (_NET_WM_STATE_FULLSCREEN); if not, asks the window manager
// for it, as a client asks once its window is mapped.
bool X11FullScreen(_XDisplay* display, unsigned long window);

// The root window's size (at the origin).
Rect X11ScreenBounds(_XDisplay* display);

}  // namespace win16::display
