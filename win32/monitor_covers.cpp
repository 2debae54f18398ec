#include "monitor_covers.h"

namespace {

BOOL CALLBACK AddSecondary(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY))
        reinterpret_cast<std::vector<RECT>*>(data)->push_back(info.rcMonitor);
    return TRUE;
}

bool IsMouseInput(UINT msg)
{
    return msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_RBUTTONDOWN ||
           msg == WM_RBUTTONUP || msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP || msg == WM_LBUTTONDBLCLK ||
           msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
}

LRESULT CALLBACK CoverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    if (msg == WM_SETCURSOR) {
        SetCursor(nullptr);
        return TRUE;
    }
    if (IsMouseInput(msg)) {
        HWND target = GetActiveWindow();
        if (target != nullptr && target != hwnd) {
            POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            MapWindowPoints(hwnd, target, &at, 1);
            PostMessageA(target, msg, wParam, MAKELPARAM(at.x, at.y));
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

std::vector<RECT> SecondaryMonitors()
{
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddSecondary, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

MonitorCovers::MonitorCovers(HINSTANCE instance, const std::vector<RECT>& monitors) : instance_(instance)
{
    if (monitors.empty())
        return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CoverProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = ClassName();
    RegisterClassA(&wc);
    for (const RECT& r : monitors) {
        HWND hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, ClassName(), "", WS_POPUP, r.left,
                                    r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
        if (hwnd == nullptr)
            continue;
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd);
        windows_.push_back(hwnd);
    }
}

MonitorCovers::~MonitorCovers()
{
    for (HWND hwnd : windows_)
        DestroyWindow(hwnd);
    if (!windows_.empty())
        UnregisterClassA(ClassName(), instance_);
}
