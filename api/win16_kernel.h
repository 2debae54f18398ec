/*
 * win16_kernel.h: the kernel's part of the Windows 3.1 API (platform/kernel implements it).
 *
 * Global and local memory, files, profiles, strings, resources and modules, the clock, and the
 * entry procedure the program provides.
 */
#ifndef WIN16_KERNEL_H
#define WIN16_KERNEL_H

#ifdef _WIN32
#include "win16_win32.h"
#else

#include "win16_base.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Huge pointers: the selector step of a 64 KB crossing. Memory is flat here, so stepping a huge
 * pointer is plain pointer arithmetic; the constants keep their documented values. */
#define __AHSHIFT 3
#define __AHINCR (1 << __AHSHIFT)
/* The BYTE cast makes n a count of bytes whatever p points to. The DWORD cast makes it unsigned,
   so on a 64-bit host a negative n would step far forward, not back. */
#define HugeStep(p, n) ((void FAR*)((BYTE _huge*)(p) + (DWORD)(n)))

/* ---- Records ---------------------------------------------------------------------------------- */
#define OFS_MAXPATHNAME 128
/* The fields add up to 136 bytes without padding, which still fits the BYTE-sized cBytes. */
typedef struct tagOFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, FAR* LPOFSTRUCT;

/* ---- Kernel constants --------------------------------------------------------------------------- */
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
/* Masks the lock count out of a GlobalFlags result: 0x0102 & 0x00FF gives 2 locks. */
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_DISCARDED 0x4000
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LMEM_DISCARDED 0x4000

#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
/* The sharing modes are values of one field, not separate flags: OF_SHARE_DENY_READ (0x30)
   contains the bits of both modes before it. Mask with 0x70 and compare. */
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
/* The same bit as OF_VERIFY, so the two cannot be told apart by value. */
#define OF_SEARCH 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000
#define READ 0
#define WRITE 1
#define READ_WRITE 2

/* Resource types */
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
/* The group types are the single-image types plus 11: 1 + 11 for cursors, 3 + 11 for icons. */
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

/* ---- Kernel -------------------------------------------------------------------------------------- */
HGLOBAL WINAPI GlobalAlloc(UINT fuAlloc, DWORD cbAlloc);
/* The block may move and the handle may change. Keep the old handle until the result is known to
   be non-null, since on failure the old block remains allocated. */
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hglb, DWORD cbNewSize, UINT fuAlloc);
void FAR* WINAPI GlobalLock(HGLOBAL hglb);
BOOL WINAPI GlobalUnlock(HGLOBAL hglb);
/* Null means success; on failure the handle itself comes back. */
HGLOBAL WINAPI GlobalFree(HGLOBAL hglb);
DWORD WINAPI GlobalSize(HGLOBAL hglb);
UINT WINAPI GlobalFlags(HGLOBAL hglb);
/* The second argument is the size, despite its name, and is 16-bit: 70000 would arrive as 4464.
   LocalReAlloc takes size and flags in the opposite order, and as both are UINT the compiler does
   not notice a swap. */
HLOCAL WINAPI LocalAlloc(UINT fuAllocFlags, UINT fuAlloc);
HLOCAL WINAPI LocalReAlloc(HLOCAL hloc, UINT fuNewSize, UINT fuFlags);
void NEAR* WINAPI LocalLock(HLOCAL hloc);
BOOL WINAPI LocalUnlock(HLOCAL hloc);
HLOCAL WINAPI LocalFree(HLOCAL hloc);
UINT WINAPI LocalSize(HLOCAL hloc);

HFILE WINAPI OpenFile(LPCSTR lpszFile, OFSTRUCT FAR* lpOpenBuff, UINT fuMode);
HFILE WINAPI _lopen(LPCSTR lpszFilename, int fnOpenMode);
HFILE WINAPI _lcreat(LPCSTR lpszFilename, int fnAttribute);
/* Failure arrives in a 16-bit UINT as 65535. Compare with (UINT)HFILE_ERROR, because uncast the
   constant is the int -1 and never matches. The same goes for _lwrite. */
UINT WINAPI _lread(HFILE hf, void _huge* hpvBuffer, UINT cbBuffer);
UINT WINAPI _lwrite(HFILE hf, const void _huge* hpvBuffer, UINT cbBuffer);
LONG WINAPI _llseek(HFILE hf, LONG lOffset, int nOrigin);
HFILE WINAPI _lclose(HFILE hf);
UINT WINAPI GetWindowsDirectory(LPSTR lpszSysPath, UINT cbSysPath);
UINT WINAPI GetSystemDirectory(LPSTR lpszSysPath, UINT cbSysPath);

/* The result is unsigned 16-bit, so a default of -1 comes back as 65535. */
UINT WINAPI GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault, LPCSTR lpszFilename);
int WINAPI GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                                   LPSTR lpszReturnBuffer, int cbReturnBuffer, LPCSTR lpszFilename);
BOOL WINAPI WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString,
                                      LPCSTR lpszFilename);
UINT WINAPI GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
int WINAPI GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                            int cbReturnBuffer);

int WINAPI lstrlen(LPCSTR lpszString);
LPSTR WINAPI lstrcpy(LPSTR lpszString1, LPCSTR lpszString2);
/* cChars includes the terminating zero: 5 copies at most 4 characters. */
LPSTR WINAPI lstrcpyn(LPSTR lpszString1, LPCSTR lpszString2, int cChars);
LPSTR WINAPI lstrcat(LPSTR lpszString1, LPCSTR lpszString2);
int WINAPI lstrcmp(LPCSTR lpszString1, LPCSTR lpszString2);
int WINAPI lstrcmpi(LPCSTR lpszString1, LPCSTR lpszString2);
LPSTR WINAPI AnsiUpper(LPSTR lpszString);
LPSTR WINAPI AnsiLower(LPSTR lpszString);
UINT WINAPI AnsiUpperBuff(LPSTR lpszString, UINT cbString);
BOOL WINAPI IsCharAlpha(char ch);
BOOL WINAPI IsCharAlphaNumeric(char ch);
BOOL WINAPI IsCharUpper(char ch);
BOOL WINAPI IsCharLower(char ch);
/* No buffer size is passed, so the caller must provide room for the longest result. */
int FAR wsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, ...);
int WINAPI wvsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, va_list lpvArgList);

int WINAPI LoadString(HINSTANCE hinst, UINT idResource, LPSTR lpszBuffer, int cbBuffer);
/* Resources are reached in steps: the HRSRC found here goes to LoadResource, whose HGLOBAL goes to
   LockResource for the pointer. FreeResource takes the HGLOBAL, not the HRSRC. */
HRSRC WINAPI FindResource(HINSTANCE hinst, LPCSTR lpszName, LPCSTR lpszType);
HGLOBAL WINAPI LoadResource(HINSTANCE hinst, HRSRC hrsrc);
void FAR* WINAPI LockResource(HGLOBAL hglb);
BOOL WINAPI FreeResource(HGLOBAL hglbResource);
DWORD WINAPI SizeofResource(HINSTANCE hinst, HRSRC hrsrc);

/* Use the returned address as the callback, and release it with FreeProcInstance only when nothing
   can call it any more. */
FARPROC WINAPI MakeProcInstance(FARPROC lpProc, HINSTANCE hinst);
void WINAPI FreeProcInstance(FARPROC lpProc);
FARPROC WINAPI GetProcAddress(HINSTANCE hinst, LPCSTR lpszProcName);
HMODULE WINAPI GetModuleHandle(LPCSTR lpszModuleName);
int WINAPI GetModuleFileName(HINSTANCE hinst, LPSTR lpszFilename, int cbFileName);
DWORD WINAPI GetCurrentTime(void);
/* Milliseconds in 32 bits wrap after about 49.7 days. Subtract as DWORDs rather than comparing
   times: from 0xFFFFFFF0 to 0x00000010 the difference is still 32. */
DWORD WINAPI GetTickCount(void);

/* The entry procedure the program provides. */
int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

#ifdef __cplusplus
}
#endif

#endif /* !_WIN32 */
#endif /* WIN16_KERNEL_H */
