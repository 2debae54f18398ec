/* Start-up and mode selection: the module's identity and the process-wide values set before
 * either mode runs. */
#ifndef STARTUP_H
#define STARTUP_H

#include "win16.h"

extern HINSTANCE AppInstance;
extern char SaverSection[40];
extern UINT HelpMessage;
extern HWND SaverWindow;
extern FARPROC HelpHookInstance;
extern HOOKPROC PreviousHook;

int CreateSaverWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance);
int RunConfigureDialog(HINSTANCE hInstance, int withOwner);
LRESULT CALLBACK HELPMESSAGEFILTERHOOKFUNCTION(int nCode, WPARAM wParam, LPARAM lParam);

/* A procedure's address in the form MakeProcInstance and the callers of a procedure instance
 * want it: through the untyped procedure pointer, which converts to every procedure type. */
#define PROC_AS(type, proc) ((type)(void (*)(void))(proc))

#endif
