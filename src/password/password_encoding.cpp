/* The password encoding: the text upper-cased, then scrambled in place by a fixed series of
 * exclusive-or steps, each kept only when it gives an acceptable byte. No byte it stores can be a
 * NUL, a blank, a control character, "=" or a square bracket, so the result stays a string of the
 * same length that the settings file can hold. */
#include "password.h"

/* Acceptable bytes: 0x21-0x3C, 0x3E-0x5A, 0x5C, 0x5E-0x7E, 0x91, 0x92, 0xA0-0xFF. */
static int IsAcceptableByte(BYTE b)
{
    if (b <= 0x20)
        return FALSE;
    if (b == 0x3D || b == 0x5B || b == 0x5D)
        return FALSE;
    if (b >= 0x7F && b <= 0x90)
        return FALSE;
    if (b >= 0x93 && b <= 0x9F)
        return FALSE;
    return TRUE;
}

void XorIfAcceptable(BYTE FAR* character, WORD value)
{
    BYTE result = (BYTE)(*character ^ (BYTE)value);

    if (IsAcceptableByte(result))
        *character = result;
}

/* The steps at one position: the first position of a pass mixes in the length and "*", every
 * other one the length, the position and the neighbour the pass has just written. */
static void ScrambleAt(LPSTR s, int16_t length, int16_t i, int16_t neighbour)
{
    BYTE c = (BYTE)s[i];

    XorIfAcceptable(&c, (WORD)length);
    if (neighbour < 0) {
        XorIfAcceptable(&c, (WORD)'*');
    } else {
        XorIfAcceptable(&c, (WORD)i);
        XorIfAcceptable(&c, (WORD)(BYTE)s[neighbour]);
    }
    s[i] = (char)c;
}

void ScramblePassword(LPSTR text)
{
    int16_t n = (int16_t)lstrlen(text);
    int16_t i;

    if (n == 0)
        return;

    for (i = 0; i < n; i++)
        ScrambleAt(text, n, i, (int16_t)(i == 0 ? -1 : i - 1));
    if (n < 2)
        return;
    for (i = (int16_t)(n - 1); i >= 0; i--)
        ScrambleAt(text, n, i, (int16_t)(i == n - 1 ? -1 : i + 1));
}

void EncodePassword(LPSTR text)
{
    AnsiUpper(text);
    ScramblePassword(text);
}

/* Through a volatile pointer: the compiler may not leave the stores out. */
void ClearPassword(char FAR* buffer, int size)
{
    volatile char FAR* p = buffer;

    while (size-- > 0)
        *p++ = '\0';
}
