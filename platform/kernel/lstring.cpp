// lstrlen, lstrcpy, lstrcpyn, lstrcat: the C string calls of the Windows kernel. A NULL string
// reads as empty and is never written through.
#include "kernel/kernel.h"

extern "C" {

int WINAPI lstrlen(LPCSTR lpszString) {
    if (!lpszString) return 0;
    int n = 0;
    while (lpszString[n]) ++n;
    return n;
}

LPSTR WINAPI lstrcpy(LPSTR lpszString1, LPCSTR lpszString2) {
    if (!lpszString1) return nullptr;
    if (!lpszString2) lpszString2 = "";
    char* d = lpszString1;
    while ((*d++ = *lpszString2++)) {
    }
    return lpszString1;
}

// At most cChars - 1 characters and a NUL; nothing at all for cChars <= 0.
LPSTR WINAPI lstrcpyn(LPSTR lpszString1, LPCSTR lpszString2, int cChars) {
    if (!lpszString1) return nullptr;
    if (cChars <= 0) return lpszString1;
    if (!lpszString2) lpszString2 = "";
    int i = 0;
    for (; i < cChars - 1 && lpszString2[i]; ++i) lpszString1[i] = lpszString2[i];
    lpszString1[i] = '\0';
    return lpszString1;
}

LPSTR WINAPI lstrcat(LPSTR lpszString1, LPCSTR lpszString2) {
    if (!lpszString1) return nullptr;
    lstrcpy(lpszString1 + lstrlen(lpszString1), lpszString2);
    return lpszString1;
}

}
