/*
 * win16.h: the Windows 3.1 API as the program sees it.
 *
 * One header between the program (src/) and whatever implements Windows under it. On Linux that
 * is our own platform (platform/), with the Windows 3.1 meanings: 16-bit UINT and WPARAM,
 * WORD-sized handles, WM_COMMAND with the control id in wParam. Built for Windows, the real
 * <windows.h> is used and win16_win32.h maps the few calls that only Windows 3.1 had.
 *
 * The declarations live in one header per layer, as the platform's folders are: win16_kernel.h,
 * win16_gdi.h and win16_user.h, on the words of win16_base.h. Each call is declared in the part
 * whose folder implements it (tests/layers checks that).
 *
 * The program reads message parameters through the GET_WM_* crackers so that the same source
 * means the same thing under both.
 */
#ifndef WIN16_H
#define WIN16_H

#ifdef _WIN32
#include "win16_win32.h"
#else
#include "win16_base.h"
#include "win16_kernel.h"
#include "win16_gdi.h"
#include "win16_user.h"
#endif

#endif /* WIN16_H */
