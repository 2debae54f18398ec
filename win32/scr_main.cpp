// The Win32 start-up of the screen saver. Windows 95 and later start a .scr with "/s" (run),
// "/c" or "/c:<window>" (configure), "/p <window>" or "/p:<window>" (the small preview in the
// display settings, drawn through preview_screen.h);
// the program itself is a Windows 3.1 saver, whose entry procedure (renamed Win16Main by the API
// header) is called here with what Windows 3.1 would have passed.
//
// This file is compiled without the API header, so that WinMain here is the real one.
#include <windows.h>

#include "monitor_covers.h"
#include "preview_screen.h"

extern "C" int PASCAL Win16Main(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

namespace {

// "/p" or "-p", alone or followed by a blank or a colon and the preview window.
bool IsPreviewRequest(LPCSTR arguments)
{
    if (arguments[0] != '/' && arguments[0] != '-')
        return false;
    if (arguments[1] != 'p' && arguments[1] != 'P')
        return false;
    char next = arguments[2];
    return next == '\0' || next == ' ' || next == '\t' || next == ':';
}

// The preview window after "/p": its handle in decimal (as Windows passes it) or in hex with
// "0x"; null when there is none or more follows.
HWND PreviewWindow(LPCSTR arguments)
{
    const char* p = arguments + 2;
    while (*p == ' ' || *p == '\t' || *p == ':')
        ++p;
    unsigned long long value = 0;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    int digits = 0;
    for (;; ++p, ++digits) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            break;
        if (value > (~0ULL - static_cast<unsigned>(d)) / static_cast<unsigned>(base))
            return nullptr;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (digits == 0 || *p != '\0')
        return nullptr;
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(value));
}

// The preview runs the saver as "/s" on the layer's memory screen. It takes no instance mutex and
// asks for none: the one-saver rule is the full saver's, and a preview runs beside one and beside
// other previews. Without a window to show in, it ends at once with 0.
int RunPreview(HINSTANCE hInstance, LPCSTR arguments, int nCmdShow)
{
    std::unique_ptr<win16::PreviewScreen> preview = win16::PreviewScreen::Create(hInstance, PreviewWindow(arguments));
    if (!preview)
        return 0;
    static char saver[] = "/s";
    return Win16Main(hInstance, nullptr, saver, nCmdShow);
}

// The program's saver form: "/s", "-s" or "s" in any letter case.
bool IsSaverRequest(LPCSTR arguments)
{
    if (arguments[0] == '/' || arguments[0] == '-')
        ++arguments;
    return (arguments[0] == 's' || arguments[0] == 'S') && arguments[1] == '\0';
}

// The module's name as Windows 3.1 knew it: the file name without directory and extension, in
// capitals ("ORVANEL").
void ModuleName(char* name, DWORD size)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) {
        lstrcpynA(name, "ORVANEL", static_cast<int>(size));
        return;
    }
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':')
            base = p + 1;
    }
    DWORD n = 0;
    while (base[n] != '\0' && base[n] != '.' && n + 1 < size) {
        name[n] = base[n];
        ++n;
    }
    name[n] = '\0';
    CharUpperA(name);
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    static char noArguments[] = "";
    LPSTR arguments = lpCmdLine != nullptr ? lpCmdLine : noArguments;

    if (IsPreviewRequest(arguments))
        return RunPreview(hInstance, arguments, nCmdShow);

    // Win32 always passes a null hPrevInstance. A named mutex per module stands for Windows 3.1's
    // knowledge of the instances that run, so that a second saver still refuses to start.
    char module[64];
    ModuleName(module, sizeof module);
    char mutexName[96];
    wsprintfA(mutexName, "Win16Instance.%s", module);
    HANDLE instanceMutex = CreateMutexA(nullptr, FALSE, mutexName);
    HINSTANCE previous = nullptr;
    if (instanceMutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS)
        previous = hInstance; // any nonzero value: the program only asks whether one runs

    // A saver that runs covers every other monitor for as long as it runs.
    int result;
    if (previous == nullptr && IsSaverRequest(arguments)) {
        MonitorCovers covers(hInstance, SecondaryMonitors());
        result = Win16Main(hInstance, previous, arguments, nCmdShow);
    } else {
        result = Win16Main(hInstance, previous, arguments, nCmdShow);
    }

    if (instanceMutex != nullptr)
        CloseHandle(instanceMutex);
    return result;
}
