// The executable's road from main() to the program and back: the platform's own options, the
// settings, the display, the platform up on it, hPrevInstance, WinMain as the Windows loader would
// call it, and the run's end with its exit code and message.
#pragma once

#include "session/platform_session.h"
#include "win16.h"

namespace win16::session {

using WinMainProc = int(PASCAL*)(HINSTANCE, HINSTANCE, LPSTR, int);

// The process's exit code.
int Run(int argc, char** argv, const ModuleImage& module, WinMainProc winMain);

}  // namespace win16::session
