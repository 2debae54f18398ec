/*
 * win16_base.h: the words every part of the Windows 3.1 API is written in.
 *
 * The calling conventions (all flat here), the scalar types with their Windows 3.1 widths, the
 * handles, the callback types, the word and byte helpers and the point and rectangle records.
 * Kernel, GDI and USER each include it; the program includes win16.h.
 */
#ifndef WIN16_BASE_H
#define WIN16_BASE_H

#ifdef _WIN32
#include "win16_win32.h"
#else

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Calling conventions and pointer sizes: all flat here ---------------------------------- */
#define FAR
#define NEAR
#define _far
#define _near
#define _huge
#define __huge
#define PASCAL
#define CALLBACK
#define WINAPI
#define EXPORT
#define CONST const

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

/* ---- Scalar types ------------------------------------------------------------------------ */
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint16_t UINT;   /* 16-bit, as on Windows 3.1 */
typedef int BOOL;
typedef int32_t LONG;
typedef uint16_t WPARAM; /* 16-bit, as on Windows 3.1 */
/* On Windows 3.1 a far pointer is 32 bits and fits in the 32-bit LPARAM; messages carry strings,
 * CREATESTRUCTs and MSGs that way. To keep that promise on a 64-bit host, LPARAM is as wide as a
 * pointer (as on Win32). Only its low 32 bits carry packed values (MAKELPARAM, LOWORD, HIWORD),
 * so Windows 3.1 packing works unchanged. No pointer registry is needed: cast, as Windows code
 * does, or use PTR_LPARAM / LPARAM_PTR. */
typedef intptr_t LPARAM;
typedef int32_t LRESULT;
typedef char CHAR;
typedef char FAR* LPSTR;
typedef const char FAR* LPCSTR;
typedef void FAR* LPVOID;
typedef const void FAR* LPCVOID;
typedef BYTE FAR* LPBYTE;
typedef WORD FAR* LPWORD;
typedef DWORD FAR* LPDWORD;
typedef int FAR* LPINT;
typedef BOOL FAR* LPBOOL;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef int HFILE;

/* Handles are WORD-sized values behind distinct pointer types, so that mixing them up fails to
 * compile. The value is the handle: a small number, never a pointer to anything. */
#define DECLARE_HANDLE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef struct name##__ FAR* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HGDIOBJ);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HTASK);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef UINT HANDLE16;
DECLARE_HANDLE(HGLOBAL);
DECLARE_HANDLE(HLOCAL);
typedef HGLOBAL HANDLE;

/* A handle's WORD value and back. */
#define HANDLE_WORD(h) ((WORD)(uintptr_t)(h))
#define WORD_HANDLE(type, w) ((type)(uintptr_t)(WORD)(w))

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT(CALLBACK* HOOKPROC)(int, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT, DWORD);
typedef LRESULT(CALLBACK* FARPROC)(void);

/* ---- Word and byte helpers ----------------------------------------------------------------- */
#define LOBYTE(w) ((BYTE)(w))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define LOWORD(l) ((WORD)(DWORD)(l))
#define HIWORD(l) ((WORD)((((DWORD)(l)) >> 16) & 0xFFFF))
#define MAKELONG(low, high) ((LONG)(((WORD)(low)) | (((DWORD)((WORD)(high))) << 16)))
#define MAKELPARAM(low, high) ((LPARAM)MAKELONG(low, high))
#define MAKELRESULT(low, high) ((LRESULT)MAKELONG(low, high))
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)

/* A pointer passed in an LPARAM and back. */
#define PTR_LPARAM(p) ((LPARAM)(p))
#define LPARAM_PTR(type, lp) ((type)(lp))
/* A handle passed in a WPARAM. */
#define HANDLE_WPARAM(h) ((WPARAM)HANDLE_WORD(h))

/* ---- Points and rectangles: GDI draws them, USER keeps windows in them ---------------------- */
typedef struct tagPOINT {
    int16_t x;
    int16_t y;
} POINT, FAR* LPPOINT;

typedef struct tagRECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
} RECT, FAR* LPRECT;
typedef const RECT FAR* LPCRECT;

typedef struct tagSIZE {
    int16_t cx;
    int16_t cy;
} SIZE, FAR* LPSIZE;

#ifdef __cplusplus
}
#endif

#endif /* !_WIN32 */
#endif /* WIN16_BASE_H */
