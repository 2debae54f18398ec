/* Start-up and mode selection: the module's identity and the process-wide values set before
 * either mode runs. */
#ifndef STARTUP_H
#define STARTUP_H

#include "win16.h"

extern HINSTANCE AppInstance;
extern char SaverSection[40];
extern UINT HelpMessage;
extern HWND SaverWindow;

int CreateSaverWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance);
int RunConfigureDialog(HINSTANCE hInstance, int withOwner);
LRESULT CALLBACK HELPMESSAGEFILTERHOOKFUNCTION(int nCode, WPARAM wParam, LPARAM lParam);

#endif
