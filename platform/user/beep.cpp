// MessageBeep: the platform has no sound device, so the beep is silent, as on a Windows 3.1
// machine without a sound driver.
#include "win16.h"

extern "C" void WINAPI MessageBeep(UINT) {}
