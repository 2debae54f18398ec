// The monitor covers under Wine: the monitors Windows reports, then covers over a list of monitors
// given here (the seam: Wine on one X screen reports one monitor) and over the ones reported.
// Prints one line per check and exits with the number of failed checks.
//
// This file is compiled without the API header.
#include <windows.h>

#include <stdio.h>

#include <vector>

#include "../monitor_covers.h"

namespace {

int failures = 0;

void Check(bool ok, const char* what)
{
    printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++failures;
}

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM)
{
    MONITORINFO info;
    info.cbSize = sizeof info;
    GetMonitorInfoA(monitor, &info);
    printf("monitor %ld,%ld,%ld,%ld%s\n", info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
           info.rcMonitor.bottom, (info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
    return TRUE;
}

// Lets the covers be drawn and shown before the screen is looked at.
void Pump()
{
    DWORD until = GetTickCount() + 300;
    while (GetTickCount() < until) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(10);
    }
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// What the screen shows at a point, as 0xBBGGRR.
COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

void CheckCovers(HINSTANCE instance, const std::vector<RECT>& monitors, const char* which)
{
    char what[160];
    // A window of the program's own, active, as the saver's is when the covers come.
    HWND active = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "active", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                  instance, nullptr);
    SetActiveWindow(active);
    {
        MonitorCovers covers(instance, monitors);
        Pump();
        snprintf(what, sizeof what, "%s: a cover for each of the %u monitors", which, static_cast<unsigned>(monitors.size()));
        Check(covers.Windows().size() == monitors.size(), what);
        for (size_t i = 0; i < covers.Windows().size(); ++i) {
            HWND cover = covers.Windows()[i];
            const RECT& m = monitors[i];
            RECT r;
            GetWindowRect(cover, &r);
            snprintf(what, sizeof what, "%s: cover %u lies on its monitor %ld,%ld,%ld,%ld (at %ld,%ld,%ld,%ld)", which,
                     static_cast<unsigned>(i), m.left, m.top, m.right, m.bottom, r.left, r.top, r.right, r.bottom);
            Check(SameRect(r, m), what);
            snprintf(what, sizeof what, "%s: cover %u is visible and topmost", which, static_cast<unsigned>(i));
            Check(IsWindowVisible(cover) && (GetWindowLongA(cover, GWL_EXSTYLE) & WS_EX_TOPMOST), what);
            COLORREF centre = ScreenPixel((m.left + m.right) / 2, (m.top + m.bottom) / 2);
            snprintf(what, sizeof what, "%s: cover %u shows black (0x%06lx)", which, static_cast<unsigned>(i), centre);
            Check(centre == RGB(0, 0, 0), what);
        }
        Check(GetActiveWindow() == active, "the covers take no activation");
    }
    Check(FindWindowA(MonitorCovers::ClassName(), nullptr) == nullptr, "the covers go with the saver");
    DestroyWindow(active);
}

} // namespace

int main()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0);
    std::vector<RECT> reported = SecondaryMonitors();
    printf("secondary monitors reported: %u\n", static_cast<unsigned>(reported.size()));
    // Two monitors given, inside the one screen Wine has here: one in a corner, one on the right.
    CheckCovers(instance, {RECT{0, 0, 200, 150}, RECT{400, 100, 640, 480}}, "given");
    if (!reported.empty())
        CheckCovers(instance, reported, "reported");
    printf("%d failed\n", failures);
    fflush(stdout);
    return failures;
}
