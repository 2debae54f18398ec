// The settings a run takes from the platform's options (xscreensaver's settings box) rather than
// from control.ini, and how this executable is named in xscreensaver's list.
#pragma once

#include <string>

#include "display/display.h"
#include "session/command_line.h"

namespace win16::session {

// "orvanel" when that is what PATH finds, else this executable's path.
std::string ListedCommand();

// --delay and --pictures for this run of the saver: the program's reads of its delay and its list
// in control.ini are answered from them, the pictures prepared for a screen of `screen`. After the
// session is up: the program's resources name its section and file.
void OverlaySettings(const PlatformOptions& options, display::Size screen);

}  // namespace win16::session
