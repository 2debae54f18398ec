// What USER offers the displays, the driver and the platform's start-up.
#pragma once

#include <string>

#include "display/display.h"
#include "kernel/handle_table.h"
#include "win16.h"

namespace win16::user {

// Starts USER on a display: the system classes (controls, dialogs), the desktop, the cursor at
// the centre of the screen. The display must outlive USER.
void Startup(display::Display& display);
void Shutdown();

// The windows as text, for the headless driver's `dump` step (format in the README).
std::string DumpWindows();

// Live windows, timers and hooks, for the accounting.
HandleCounts WindowCounts();
long LiveTimers();
long LiveHooks();

// The control classes, the dialog class and the message box; registered by Startup.
void RegisterControlClasses();

}  // namespace win16::user
