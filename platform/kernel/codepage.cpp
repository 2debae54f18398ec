// Windows ANSI (code page 1252) to and from Unicode: the one character set of the platform meets
// UTF-8 at its edges (scripts, the SDL text input, the fonts, resource strings in UTF-16).
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel_internal.h"

namespace win16::kernel {

namespace {

// 0x80..0x9F of code page 1252; 0 where the code page defines nothing.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

uint32_t UnicodeFromAnsi(uint8_t c) {
    if (c >= 0x80 && c < 0xA0) return kHighControls[c - 0x80] ? kHighControls[c - 0x80] : c;
    return c;
}

int AnsiFromUnicode(uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == codePoint) return 0x80 + i;
    return -1;
}

std::string AnsiFromUtf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        uint32_t cp = 0;
        size_t extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            out += '?';  // a stray continuation byte
            ++i;
            continue;
        }
        if (i + extra >= text.size() + (extra ? 0 : 1) && extra) {
            out += '?';
            break;
        }
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            uint8_t c = static_cast<uint8_t>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        i += extra + 1;
        int a = AnsiFromUnicode(cp);
        out += a < 0 ? '?' : static_cast<char>(a);
    }
    return out;
}

std::string Utf8FromAnsi(std::string_view text) {
    std::string out;
    for (char ch : text) {
        uint32_t cp = UnicodeFromAnsi(static_cast<uint8_t>(ch));
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace win16::kernel
