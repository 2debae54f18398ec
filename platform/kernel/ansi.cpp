// Windows ANSI (code page 1252) letter rules: what AnsiUpper, AnsiLower and IsChar* do.
//
// Upper case of a lower-case letter: a-z -> A-Z; 0xE0-0xFE (except 0xF7, the division sign)
// -> 0xC0-0xDE; s, oe, z with caron 0x9A/0x9C/0x9E -> 0x8A/0x8C/0x8E; y diaeresis 0xFF -> 0x9F.
// Sharp s (0xDF), f hook (0x83), micro (0xB5) and the ordinal indicators (0xAA, 0xBA) are
// lower-case letters without an upper case.
#include "kernel/kernel.h"

namespace win16::kernel {
namespace {

uint8_t UpperByte(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint8_t>(c - 0x20);
    switch (c) {
        case 0x9A: return 0x8A;
        case 0x9C: return 0x8C;
        case 0x9E: return 0x8E;
        case 0xFF: return 0x9F;
        default: return c;
    }
}

uint8_t LowerByte(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<uint8_t>(c + 0x20);
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

bool UpperLetter(uint8_t c) { return LowerByte(c) != c; }

bool LowerLetter(uint8_t c) {
    if (UpperByte(c) != c) return true;
    return c == 0xDF || c == 0x83 || c == 0xB5 || c == 0xAA || c == 0xBA;
}

void UpperInPlace(char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) s[i] = AnsiToUpper(s[i]);
}

}  // namespace

char AnsiToUpper(char c) { return static_cast<char>(UpperByte(static_cast<uint8_t>(c))); }
char AnsiToLower(char c) { return static_cast<char>(LowerByte(static_cast<uint8_t>(c))); }

}  // namespace win16::kernel

using win16::kernel::AnsiToLower;
using win16::kernel::AnsiToUpper;

extern "C" {

// As on Windows 3.1, a "pointer" whose high word is 0 carries one character in its low byte,
// and the converted character comes back the same way.
LPSTR WINAPI AnsiUpper(LPSTR lpszString) {
    if (IS_INTRESOURCE(lpszString)) {
        char c = static_cast<char>(reinterpret_cast<uintptr_t>(lpszString) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<uint8_t>(AnsiToUpper(c))));
    }
    for (char* p = lpszString; *p; ++p) *p = AnsiToUpper(*p);
    return lpszString;
}

LPSTR WINAPI AnsiLower(LPSTR lpszString) {
    if (IS_INTRESOURCE(lpszString)) {
        char c = static_cast<char>(reinterpret_cast<uintptr_t>(lpszString) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<uint8_t>(AnsiToLower(c))));
    }
    for (char* p = lpszString; *p; ++p) *p = AnsiToLower(*p);
    return lpszString;
}

// Windows 3.1 takes a length of 0 to mean 64 KB; here 0 converts nothing, so a 0 length can
// never run over a buffer.
UINT WINAPI AnsiUpperBuff(LPSTR lpszString, UINT cbString) {
    if (!lpszString) return 0;
    win16::kernel::UpperInPlace(lpszString, cbString);
    return cbString;
}

BOOL WINAPI IsCharUpper(char ch) { return win16::kernel::UpperLetter(static_cast<uint8_t>(ch)); }

BOOL WINAPI IsCharLower(char ch) { return win16::kernel::LowerLetter(static_cast<uint8_t>(ch)); }

BOOL WINAPI IsCharAlpha(char ch) {
    uint8_t c = static_cast<uint8_t>(ch);
    return win16::kernel::UpperLetter(c) || win16::kernel::LowerLetter(c);
}

BOOL WINAPI IsCharAlphaNumeric(char ch) { return IsCharAlpha(ch) || (ch >= '0' && ch <= '9'); }

}
