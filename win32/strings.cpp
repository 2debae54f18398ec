// wsprintf with the format of Windows 3.1. There "%ls" is a far pointer to an ANSI string; on
// Win32 the "l" makes it a wide string. The format is copied with that one difference turned into
// Win32's "%hs" (always ANSI) before Windows formats it.
#include "win16.h"

namespace {

// Win32's wsprintf writes at most 1024 characters; a format is never longer than that.
const int kFormatSize = 1025;

bool TranslateFormat(LPCSTR format, char* out)
{
    int n = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (n + 2 >= kFormatSize)
            return false;
        out[n++] = *p;
        if (*p != '%')
            continue;
        // flags, width and precision pass unchanged
        ++p;
        while (*p == '-' || *p == '#' || *p == '0' || *p == '.' || (*p >= '1' && *p <= '9')) {
            if (n + 2 >= kFormatSize)
                return false;
            out[n++] = *p++;
        }
        if (*p == '\0')
            break;
        if ((*p == 'l' || *p == 'L') && (p[1] == 's' || p[1] == 'S')) {
            out[n++] = 'h';
            out[n++] = 's';
            ++p;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = '\0';
    return true;
}

} // namespace

extern "C" int WINAPI Win16wvsprintf(LPSTR output, LPCSTR format, va_list args)
{
    char translated[kFormatSize];
    if (!TranslateFormat(format, translated))
        return wvsprintfA(output, format, args);
    return wvsprintfA(output, translated, args);
}

extern "C" int FAR Win16wsprintf(LPSTR output, LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    int written = Win16wvsprintf(output, format, args);
    va_end(args);
    return written;
}
