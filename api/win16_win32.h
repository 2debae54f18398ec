/*
 * win16_win32.h: the Windows 3.1 API of win16.h, built on the real Win32 API.
 *
 * Included by win16.h when _WIN32 is defined, instead of our own declarations. The program keeps
 * its Windows 3.1 source; this file supplies the few calls that only Windows 3.1 had, in terms of
 * their Win32 successors, and gives the message crackers their Win32 packing (WM_COMMAND carries
 * the notification code in the high word of wParam and the control in lParam, handles are
 * pointer-sized). Nothing of the program needs to know which one it is built on.
 *
 * Only the Windows build sees this file; the Linux build never includes it.
 */
#ifndef WIN16_WIN32_H
#define WIN16_WIN32_H

#ifdef UNICODE
#undef UNICODE /* the program's strings are ANSI */
#endif
#ifdef _UNICODE
#undef _UNICODE
#endif
#ifndef STRICT
#define STRICT /* distinct handle types, as in win16.h */
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

/* The resource compiler reads only the constants of <windows.h>. */
#ifndef RC_INVOKED

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

/* ---- Words of the 16-bit compilers that mean nothing on a flat 32-bit model ------------------ */
#ifndef _far
#define _far
#endif
#ifndef _near
#define _near
#endif
#ifndef _huge
#define _huge
#endif
#ifndef __huge
#define __huge
#endif
#ifndef EXPORT
#define EXPORT
#endif

/* ---- Handles in message parameters ------------------------------------------------------------ */
/* A handle is pointer-sized on Win32: its "word" is the whole value, so nothing is cut off when a
 * handle travels through a WPARAM or an LPARAM and back. */
#define HANDLE_WORD(h) ((UINT_PTR)(h))
#define WORD_HANDLE(type, w) ((type)(UINT_PTR)(w))
#define HANDLE_WPARAM(h) ((WPARAM)(h))
#define PTR_LPARAM(p) ((LPARAM)(p))
#define LPARAM_PTR(type, lp) ((type)(lp))
#define HookMessage(lp) ((MSG FAR*)(lp))

/* ---- Message crackers: Win32 packing ------------------------------------------------------------- */
#define GET_WM_COMMAND_ID(wp, lp) ((UINT)LOWORD(wp))
#define GET_WM_COMMAND_HWND(wp, lp) ((HWND)(lp))
#define GET_WM_COMMAND_CMD(wp, lp) ((UINT)HIWORD(wp))
#define GET_WM_COMMAND_MPS(id, hwnd, cmd) (WPARAM) MAKELONG((id), (cmd)), (LPARAM)(hwnd)
#define GET_WM_ACTIVATE_STATE(wp, lp) ((UINT)LOWORD(wp))
#define GET_WM_ACTIVATE_HWND(wp, lp) ((HWND)(lp))
#define GET_WM_ACTIVATEAPP_ACTIVE(wp, lp) ((BOOL)(wp))
#define GET_WM_NCACTIVATE_ACTIVE(wp, lp) ((BOOL)(wp))
#define GET_WM_SYSCOMMAND_CMD(wp, lp) ((UINT)(wp))
#define GET_WM_TIMER_ID(wp, lp) ((UINT)(wp))
#define GET_WM_ERASEBKGND_HDC(wp, lp) ((HDC)(wp))
#define GET_WM_KEYDOWN_VK(wp, lp) ((UINT)(wp))
#define GET_WM_VSCROLL_CODE(wp, lp) ((UINT)LOWORD(wp))
#define GET_WM_VSCROLL_POS(wp, lp) ((int16_t)HIWORD(wp))
#define GET_WM_VSCROLL_HWND(wp, lp) ((HWND)(lp))
#define GET_WM_VSCROLL_MPS(code, pos, hwnd) (WPARAM) MAKELONG((code), (pos)), (LPARAM)(hwnd)
#define GET_WM_HSCROLL_CODE(wp, lp) ((UINT)LOWORD(wp))
#define GET_WM_HSCROLL_POS(wp, lp) ((int16_t)HIWORD(wp))
#define GET_WM_HSCROLL_HWND(wp, lp) ((HWND)(lp))
#define GET_WM_HSCROLL_MPS(code, pos, hwnd) (WPARAM) MAKELONG((code), (pos)), (LPARAM)(hwnd)
#define GET_WM_NEXTDLGCTL_MPS(hwnd, flag) (WPARAM)(hwnd), (LPARAM)(flag)
#define GET_STM_SETICON_MPS(hicon) (WPARAM)(hicon), 0L
/* Win32 split WM_CTLCOLOR into one message per control type, WM_CTLCOLORMSGBOX onwards, in the
 * order of the CTLCOLOR_ values; WM_CTLCOLOR itself is never sent and deliberately not defined. */
#define GET_WM_CTLCOLOR_HDC(wp, lp, msg) ((HDC)(wp))
#define GET_WM_CTLCOLOR_HWND(wp, lp, msg) ((HWND)(lp))
#define GET_WM_CTLCOLOR_TYPE(wp, lp, msg) ((WORD)((msg) - WM_CTLCOLORMSGBOX))

/* ---- Window words that became pointer-sized ------------------------------------------------------- */
#ifndef GWW_HINSTANCE
#define GWW_HINSTANCE (-6)
#endif
#ifndef GWW_HWNDPARENT
#define GWW_HWNDPARENT (-8)
#endif
#ifndef GWW_ID
#define GWW_ID (-12)
#endif

/* The parent, the instance and the id were 16-bit window words; on Win32 they are read with
 * GetWindowLongPtr at the same offsets. The result is as wide as the handle it carries. */
static inline LONG_PTR Win16GetWindowWord(HWND hwnd, int offset)
{
    switch (offset) {
    case GWW_HINSTANCE:
    case GWW_HWNDPARENT:
    case GWW_ID:
        return GetWindowLongPtrA(hwnd, offset);
    default:
        return (LONG_PTR)GetWindowWord(hwnd, offset);
    }
}
#define GetWindowWord(hwnd, offset) Win16GetWindowWord((hwnd), (offset))
#define GetWindowParent16(hwnd) ((HWND)GetWindowLongPtrA((hwnd), GWLP_HWNDPARENT))
#define GetWindowInstance16(hwnd) ((HINSTANCE)GetWindowLongPtrA((hwnd), GWLP_HINSTANCE))

/* ---- Huge pointers ---------------------------------------------------------------------------------- */
/* Memory is flat: stepping a huge pointer across 64 KB is plain pointer arithmetic. */
#ifndef __AHSHIFT
#define __AHSHIFT 3
#endif
#ifndef __AHINCR
#define __AHINCR (1 << __AHSHIFT)
#endif
#define HugeStep(p, n) ((void FAR*)((BYTE*)(p) + (DWORD)(n)))

/* ---- GDI calls that return a point packed in a DWORD ----------------------------------------------- */
static inline DWORD Win16MoveTo(HDC hdc, int x, int y)
{
    POINT previous;
    if (!MoveToEx(hdc, x, y, &previous))
        return 0;
    return MAKELONG((WORD)previous.x, (WORD)previous.y);
}
#define MoveTo(hdc, x, y) Win16MoveTo((hdc), (x), (y))

static inline DWORD Win16SetWindowOrg(HDC hdc, int x, int y)
{
    POINT previous;
    if (!SetWindowOrgEx(hdc, x, y, &previous))
        return 0;
    return MAKELONG((WORD)previous.x, (WORD)previous.y);
}
#define SetWindowOrg(hdc, x, y) Win16SetWindowOrg((hdc), (x), (y))

static inline DWORD Win16GetCurrentPosition(HDC hdc)
{
    POINT position;
    if (!GetCurrentPositionEx(hdc, &position))
        return 0;
    return MAKELONG((WORD)position.x, (WORD)position.y);
}
#define GetCurrentPosition(hdc) Win16GetCurrentPosition(hdc)

static inline DWORD Win16GetTextExtent(HDC hdc, LPCSTR text, int length)
{
    SIZE size;
    if (!GetTextExtentPoint32A(hdc, text, length, &size))
        return 0;
    return MAKELONG((WORD)size.cx, (WORD)size.cy);
}
#define GetTextExtent(hdc, text, length) Win16GetTextExtent((hdc), (text), (length))

/* ---- Kernel --------------------------------------------------------------------------------------------- */
#undef GetCurrentTime
#define GetCurrentTime() GetTickCount()
#undef AnsiUpper
#define AnsiUpper(text) CharUpperA(text)
#undef AnsiLower
#define AnsiLower(text) CharLowerA(text)

/* A procedure instance is the procedure itself on Win32. */
#undef MakeProcInstance
#define MakeProcInstance(proc, instance) ((FARPROC)(void (*)(void))(proc))
#undef FreeProcInstance
#define FreeProcInstance(proc) ((void)(proc))

#ifdef __cplusplus
extern "C" {
#endif

/* The profile functions: "control.ini" named without a directory is the settings file in the
 * user's own application-data folder (%APPDATA%\Orvanel\control.ini), since a user's program may
 * no longer write the Windows directory. Every other name goes to Windows unchanged. The integer
 * is read as Windows 3.1 returned it, an unsigned 16-bit value. */
UINT WINAPI Win16GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
int WINAPI Win16GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                        int size, LPCSTR file);
BOOL WINAPI Win16WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

/* wsprintf in the Windows 3.1 sense: "%ls" is an ANSI string there, a wide one on Win32. */
int FAR Win16wsprintf(LPSTR output, LPCSTR format, ...);
int WINAPI Win16wvsprintf(LPSTR output, LPCSTR format, va_list args);

/* Windows 3.1 hooks, on the Win32 hook chain of this thread. The value SetWindowsHook hands back
 * (the "previous hook" a Windows 3.1 program keeps for DefHookProc) is the Win32 hook handle. */
HOOKPROC WINAPI Win16SetWindowsHook(int idHook, HOOKPROC proc);
BOOL WINAPI Win16UnhookWindowsHook(int idHook, HOOKPROC proc);

/* The calls that meet the screen. In the preview ("/p <window>") the program's window is a hidden
 * child of the preview window and its DCs draw into a screen in memory, which the Windows layer
 * shows scaled down in the preview window after every change; the program's message boxes are not
 * shown there. Otherwise each is the Win32 call. */
HWND WINAPI Win16CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                                int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HDC WINAPI Win16GetDC(HWND hwnd);
int WINAPI Win16ReleaseDC(HWND hwnd, HDC hdc);
BOOL WINAPI Win16BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop);
BOOL WINAPI Win16LineTo(HDC hdc, int x, int y);
int WINAPI Win16FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL WINAPI Win16TextOut(HDC hdc, int x, int y, LPCSTR text, int length);
int WINAPI Win16MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

/* OpenFile: a name without a directory is looked for in the user's folder (%APPDATA%\Orvanel,
 * beside the settings) first, then where Windows looks. */
HFILE WINAPI Win16OpenFile(LPCSTR name, LPOFSTRUCT buffer, UINT style);

/* The program's entry procedure; the Win32 start-up (win32/scr_main.cpp) calls it with the
 * instance handles Windows 3.1 would have passed. */
int PASCAL Win16Main(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

#ifdef __cplusplus
}
#endif

#undef GetPrivateProfileInt
#define GetPrivateProfileInt Win16GetPrivateProfileInt
#undef GetPrivateProfileString
#define GetPrivateProfileString Win16GetPrivateProfileString
#undef WritePrivateProfileString
#define WritePrivateProfileString Win16WritePrivateProfileString

#undef wsprintf
#define wsprintf Win16wsprintf
#undef wvsprintf
#define wvsprintf Win16wvsprintf

#undef SetWindowsHook
#define SetWindowsHook(id, proc) Win16SetWindowsHook((id), (HOOKPROC)(void (*)(void))(proc))
#undef UnhookWindowsHook
#define UnhookWindowsHook(id, proc) Win16UnhookWindowsHook((id), (HOOKPROC)(void (*)(void))(proc))
#undef DefHookProc
#define DefHookProc(code, wp, lp, previous) CallNextHookEx((HHOOK) * (previous), (code), (wp), (lp))

#define WinMain Win16Main

#undef CreateWindowEx
#define CreateWindowEx Win16CreateWindowEx
#undef GetDC
#define GetDC Win16GetDC
#undef ReleaseDC
#define ReleaseDC Win16ReleaseDC
#undef BitBlt
#define BitBlt Win16BitBlt
#undef LineTo
#define LineTo Win16LineTo
#undef FillRect
#define FillRect Win16FillRect
#undef TextOut
#define TextOut Win16TextOut
#undef MessageBox
#define MessageBox Win16MessageBox
#undef OpenFile
#define OpenFile Win16OpenFile

/* ---- Dialogs --------------------------------------------------------------------------------------------- */
/* A Windows 3.1 dialog procedure returns BOOL; Win32's returns INT_PTR. The program's procedures are
 * passed on as Win32 dialog procedures. */
#define WIN16_DLGPROC(proc) ((DLGPROC)(void (*)(void))(proc))
#undef DialogBox
#define DialogBox(inst, tmpl, owner, proc) DialogBoxParamA((inst), (tmpl), (owner), WIN16_DLGPROC(proc), 0)
#undef DialogBoxParam
#define DialogBoxParam(inst, tmpl, owner, proc, init) \
    DialogBoxParamA((inst), (tmpl), (owner), WIN16_DLGPROC(proc), (init))
#undef CreateDialog
#define CreateDialog(inst, tmpl, owner, proc) CreateDialogParamA((inst), (tmpl), (owner), WIN16_DLGPROC(proc), 0)
#undef CreateDialogParam
#define CreateDialogParam(inst, tmpl, owner, proc, init) \
    CreateDialogParamA((inst), (tmpl), (owner), WIN16_DLGPROC(proc), (init))

/* ---- Constants only Windows 3.1 had ------------------------------------------------------------------ */
#ifndef RPA_DEFAULT
#define RPA_DEFAULT 1 /* pen extension: register with the default behaviour */
#endif
#ifndef CS_KEYCVTWINDOW
#define CS_KEYCVTWINDOW 0x0004
#endif
#ifndef CS_NOKEYCVT
#define CS_NOKEYCVT 0x0100
#endif

/* ---- Names of <windows.h> that win16.h does not have ------------------------------------------------- */
/* Cursor names that the program is free to use for ids of its own, as win16.h leaves them out. */
#undef IDC_HELP
#undef IDC_ICON

#endif /* !RC_INVOKED */
#endif /* WIN16_WIN32_H */
