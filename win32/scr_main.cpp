// The Win32 start-up of the screen saver. Windows 95 and later start a .scr with "/s" (run),
// "/c" or "/c:<window>" (configure), "/p <window>" (the small preview in the display settings);
// the program itself is a Windows 3.1 saver, whose entry procedure (renamed Win16Main by the API
// header) is called here with what Windows 3.1 would have passed.
//
// This file is compiled without the API header, so that WinMain here is the real one.
#include <windows.h>

#include "monitor_covers.h"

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

    // The preview would need the program to draw into a window it does not own: end quietly.
    if (IsPreviewRequest(arguments))
        return 0;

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
