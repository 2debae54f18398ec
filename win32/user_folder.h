// The user's own folder of the Windows build, %APPDATA%\Orvanel: the settings file the program
// names "control.ini" lives there, and pictures named without a directory are looked for there
// first.
//
// This file is compiled without the API header.
#pragma once

#include <stddef.h>

namespace win16 {

// The folder, without a trailing backslash; false when Windows names no application-data folder
// or the path does not fit.
bool UserFolder(char* folder, size_t size);

} // namespace win16
