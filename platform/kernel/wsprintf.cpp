// wsprintf and wvsprintf: the formatter of the Windows kernel, with its 1024-character limit.
//
// Conversions: %s and %ls (a string; NULL prints "(null)"), %c, %d and %i, %u, %x and %X, each
// with an optional l for a 32-bit argument. Without l the argument is a 16-bit int, as on
// Windows 3.1: %d prints the low 16 bits signed, %u/%x unsigned. Flags: '-' (left-justify),
// '0' (pad with zeros), '#' (0x/0X before a hexadecimal number that is not 0). A width, and a
// precision: the most characters of a string, the fewest digits of a number. "%%" prints '%';
// any other character after '%' is printed as it is.
#include <cstring>

#include "kernel/kernel.h"

namespace win16::kernel {
namespace {

constexpr int kMaxOutput = 1024;  // characters; the buffer needs one more for the NUL

class Output {
public:
    explicit Output(char* dest) : dest_(dest) {}
    void Put(char c) {
        if (len_ < kMaxOutput) dest_[len_++] = c;
    }
    void Put(const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(s[i]);
    }
    void Pad(char c, int n) {
        for (int i = 0; i < n; ++i) Put(c);
    }
    int Finish() {
        dest_[len_] = '\0';
        return len_;
    }

private:
    char* dest_;
    int len_ = 0;
};

struct FormatField {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
    bool isLong = false;
};

int ReadNumber(const char*& p) {
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        if (n < 10000) n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

void PutField(Output& out, const FormatField& field, const char* prefix, const char* body, size_t bodyLen,
              int zeros) {
    size_t prefixLen = std::strlen(prefix);
    int len = static_cast<int>(prefixLen + bodyLen) + zeros;
    int pad = field.width > len ? field.width - len : 0;
    if (!field.left && !field.zero) out.Pad(' ', pad);
    out.Put(prefix, prefixLen);
    if (!field.left && field.zero) out.Pad('0', pad);
    out.Pad('0', zeros);
    out.Put(body, bodyLen);
    if (field.left) out.Pad(' ', pad);
}

void PutNumber(Output& out, const FormatField& field, char conv, uint32_t magnitude, bool negative) {
    char digits[16];
    int n = 0;
    unsigned base = (conv == 'x' || conv == 'X') ? 16 : 10;
    const char* set = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        digits[n++] = set[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    char body[16];
    for (int i = 0; i < n; ++i) body[i] = digits[n - 1 - i];
    if (field.precision == 0 && n == 1 && body[0] == '0') n = 0;
    int zeros = field.precision > n ? field.precision - n : 0;
    const char* prefix = "";
    if (negative) prefix = "-";
    else if (field.alternate && base == 16 && !(n == 1 && body[0] == '0') && n > 0) prefix = conv == 'X' ? "0X" : "0x";
    FormatField s = field;
    if (field.precision >= 0) s.zero = false;  // a precision pads with its own zeros only
    PutField(out, s, prefix, body, static_cast<size_t>(n), zeros);
}

}  // namespace

int FormatWindows(char* dest, const char* format, va_list args) {
    Output out(dest);
    if (!format) return out.Finish();
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        const char* start = p++;
        FormatField field;
        for (;; ++p) {
            if (*p == '-') field.left = true;
            else if (*p == '0') field.zero = true;
            else if (*p == '#') field.alternate = true;
            else break;
        }
        field.width = ReadNumber(p);
        if (*p == '.') {
            ++p;
            field.precision = ReadNumber(p);
        }
        if (*p == 'l' || *p == 'L') {
            field.isLong = true;
            ++p;
        } else if (*p == 'h') {
            ++p;
        }
        char conv = *p;
        switch (conv) {
            case 's': {
                const char* s = va_arg(args, const char*);
                if (!s) s = "(null)";
                size_t n = field.precision >= 0 ? strnlen(s, static_cast<size_t>(field.precision)) : std::strlen(s);
                FormatField st = field;
                st.zero = false;
                PutField(out, st, "", s, n, 0);
                break;
            }
            case 'c': {
                char c = static_cast<char>(va_arg(args, int));
                FormatField st = field;
                st.zero = false;
                PutField(out, st, "", &c, 1, 0);
                break;
            }
            case 'd':
            case 'i': {
                int32_t v = field.isLong ? va_arg(args, int32_t) : static_cast<int16_t>(va_arg(args, int));
                uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
                PutNumber(out, field, 'd', magnitude, v < 0);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                uint32_t v = field.isLong ? va_arg(args, uint32_t) : static_cast<uint16_t>(va_arg(args, unsigned));
                PutNumber(out, field, conv, v, false);
                break;
            }
            case '\0':
                // A '%' at the very end: print what was there and stop.
                out.Put(start, static_cast<size_t>(p - start));
                return out.Finish();
            default:
                // "%%" and unknown conversions print the character itself.
                out.Put(conv);
                break;
        }
    }
    return out.Finish();
}

}  // namespace win16::kernel

extern "C" {

int WINAPI wvsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, va_list lpvArgList) {
    if (!lpszOutput) return 0;
    va_list copy;
    va_copy(copy, lpvArgList);
    int n = win16::kernel::FormatWindows(lpszOutput, lpszFormat, copy);
    va_end(copy);
    return n;
}

int FAR wsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    int n = wvsprintf(lpszOutput, lpszFormat, args);
    va_end(args);
    return n;
}

}
