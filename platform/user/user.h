// What USER offers the displays, the driver and the platform's start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "kernel/handle_table.h"
#include "win16.h"

namespace win16::user {

// Starts USER on a display: the system classes (controls, dialogs), the desktop, the cursor at
// the centre of the screen. GDI must already draw on the display's screen; the display must
// outlive USER.
void Startup(display::Display& display);
void Shutdown();

// The windows as text, for the headless driver's `dump` step (format in docs/window-dump.md).
std::string DumpWindows();

// Live windows, timers and hooks, for the accounting.
HandleCounts WindowCounts();
long LiveTimers();
long LiveHooks();

// The control classes, the dialog class and the message box; registered by Startup.
void RegisterControlClasses();

// ---- The dialog manager's records, for tests and the dump (dialog helper) ----
// A dialog run from a template image of `size` bytes (a .res DLGTEMPLATE): as DialogBoxParam,
// but the template's length is known, so a truncated one fails with -1.
int DialogBoxTemplate(HINSTANCE hinst, const uint8_t* data, size_t size, HWND owner, DLGPROC proc, LPARAM lParam);

// Every WinHelp call, in order: there is no Windows Help on this platform.
struct WinHelpCall {
    std::string file;
    UINT command = 0;
    DWORD data = 0;
};
const std::vector<WinHelpCall>& WinHelpCalls();
void ClearWinHelpCalls();

// The system menu of a window: the flags of an entry (MF_GRAYED...), or -1 (0xFFFF) when the
// window has no entry of that command. The core asks before carrying out a system command only
// when it wants to; a window that is destroyed loses its menu with ForgetSystemMenu.
UINT SystemMenuState(HWND hwnd, UINT command);
void ForgetSystemMenu(HWND hwnd);

// The message DispatchMessage is handing to its window procedure now (the innermost one), or
// nullptr: how the message log tells a posted message from a sent one.
const MSG* DispatchedMessage();

}  // namespace win16::user
