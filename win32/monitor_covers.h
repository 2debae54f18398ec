// While the saver runs, every monitor but the primary is covered by a black topmost window: the
// program draws on the primary monitor only (its screen is what GetSystemMetrics reports), as it
// did on one screen. The covers take no activation; mouse input over them goes on to the active
// window (the saver, or its password prompt), so moving the mouse there wakes the saver as it
// would on the primary monitor.
//
// This file is compiled without the API header.
#pragma once

#include <windows.h>

#include <vector>

// The monitors Windows reports (EnumDisplayMonitors), all but the primary.
std::vector<RECT> SecondaryMonitors();

class MonitorCovers {
public:
    // One cover a rectangle, in screen coordinates.
    MonitorCovers(HINSTANCE instance, const std::vector<RECT>& monitors);
    ~MonitorCovers();
    MonitorCovers(const MonitorCovers&) = delete;
    MonitorCovers& operator=(const MonitorCovers&) = delete;

    const std::vector<HWND>& Windows() const { return windows_; }

    static const char* ClassName() { return "Win16MonitorCover"; }

private:
    HINSTANCE instance_;
    std::vector<HWND> windows_;
};
