// Windows ANSI (code page 1252) to and from Unicode: the one character set of the platform meets
// UTF-8 at its edges (scripts, the SDL text input), UTF-16 in compiled resources, and Unicode in
// the fonts.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "kernel.h"

namespace win16::kernel {

namespace {

// 0x80..0x9F of code page 1252; the five positions it leaves unassigned stand for the control
// code points of the same value, so they convert both ways unchanged.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes UTF-8; `lossy` puts '?' for what cannot be decoded or converted, otherwise the first
// such place ends the decoding with `error` saying what and where.
bool Decode(std::string_view text, std::string& out, std::string* error, bool lossy) {
    out.clear();
    auto fail = [&](size_t at, const std::string& what) {
        if (error) *error = what.empty() ? "the text is not UTF-8 (byte " + std::to_string(at + 1) + ")" : what;
        return false;
    };
    for (size_t i = 0; i < text.size();) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        uint32_t cp = b;
        size_t extra = 0;
        if (b >= 0x80) {
            if ((b & 0xE0) == 0xC0) {
                cp = b & 0x1F;
                extra = 1;
            } else if ((b & 0xF0) == 0xE0) {
                cp = b & 0x0F;
                extra = 2;
            } else if ((b & 0xF8) == 0xF0) {
                cp = b & 0x07;
                extra = 3;
            } else {
                if (!lossy) return fail(i, "");
                out += '?';
                ++i;
                continue;
            }
        }
        bool ok = extra <= text.size() - i - 1;
        for (size_t k = 1; ok && k <= extra; ++k) {
            uint8_t c = static_cast<uint8_t>(text[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kSmallest[extra]) {  // cut short, or an overlong form
            if (!lossy) return fail(i, "");
            out += '?';
            ++i;
            continue;
        }
        int ansi = AnsiFromUnicode(cp);
        if (ansi < 0 && !lossy) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
            return fail(i, std::string("character ") + buf + " is not in the Windows character set");
        }
        out += ansi < 0 ? '?' : static_cast<char>(ansi);
        i += extra + 1;
    }
    return true;
}

}  // namespace

uint32_t UnicodeFromAnsi(uint8_t c) { return c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : c; }

int AnsiFromUnicode(uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == codePoint) return 0x80 + i;
    return -1;
}

char AnsiCharFromUnicode(uint32_t codePoint) {
    int a = AnsiFromUnicode(codePoint);
    return a < 0 ? '?' : static_cast<char>(a);
}

std::string AnsiFromUtf8(std::string_view text) {
    std::string out;
    Decode(text, out, nullptr, true);
    return out;
}

bool AnsiFromUtf8Exactly(std::string_view text, std::string& out, std::string& error) {
    return Decode(text, out, &error, false);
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
