// The program's own command-line forms, as its WinMain tells them apart. The platform needs the
// answer before WinMain runs: the screen's size (the desktop's for the saver, a window's for the
// dialog) is settled when the display opens, and the program's first question is that size. This
// is the one place outside the program that knows the forms; the usage text names them from here.
#pragma once

#include <string>

namespace win16::session {

enum class ProgramForm {
    Saver,           // "/s", "-s" or "s" in any letter case: the saver, covering the screen
    ConfigureOwned,  // "/c", "-c" or "c": the configuration dialog, owned by the active window
    Configure,       // anything else (or nothing): the configuration dialog without an owner
};

ProgramForm FormOf(const std::string& commandLine);

// The forms as the usage text lists them, one a line.
const char* ProgramFormsUsage();

}  // namespace win16::session
