// The saver run in-process on the virtual clock, as WinMain runs it (the real saver window and a
// plain message loop), with a call after every tick of the slideshow so that a test can take
// the platform's accounting and the process's memory between pictures.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "bitmap/bitmap.h"
#include "kernel/kernel.h"
#include "saver/saver.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "support/headless_session.h"
#include "support/program_start.h"
#include "win16.h"

namespace win16::test {

// Starts the saver window and dispatches its messages until the session's script is used up;
// `afterTick(n)` runs after the n-th tick of the slideshow has been handled. Returns the ticks.
// The window is still there afterwards; EndSaver destroys it.
inline int RunSaver(const std::function<void(int tick)>& afterTick = {}) {
    win16::test::StartProgram();
    NextSlot = 0;
    if (CreateSaverWindow(AppInstance, nullptr) != 1) {
        ADD_FAILURE() << "no saver window";
        return 0;
    }
    int ticks = 0;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (msg.message == WM_TIMER && msg.hwnd == SaverWindow && afterTick) afterTick(++ticks);
    }
    return ticks;
}

inline void EndSaver() {
    DestroyWindow(SaverWindow);
    SaverWindow = nullptr;
    SlideTimer = 0;
}

// Live objects of every kind the platform accounts for, and the faults it records, by name.
inline std::map<std::string, long> Live(const win16::test::Accounting& a) {
    win16::HandleCounts files = win16::kernel::FileHandleCounts();
    return {{"dcs", a.gdi.dcs},
            {"bitmaps", a.gdi.bitmaps},
            {"brushes", a.gdi.brushes},
            {"pens", a.gdi.pens},
            {"fonts", a.gdi.fonts},
            {"palettes", a.gdi.palettes},
            {"icons", a.gdi.icons},
            {"globals", a.globalBlocks.live},
            {"locals", a.localBlocks.live},
            {"windows", a.windows.live},
            {"timers", a.timers},
            {"hooks", a.hooks},
            {"files", files.live},
            {"liveBlockBytes", static_cast<long>(win16::kernel::LiveBlockBytes())},
            {"doubleDeletes", a.gdi.doubleDeletes},
            {"selectedDeletes", a.gdi.selectedDeletes},
            {"staleGdi", a.gdi.staleUses},
            {"globalDoubleFrees", a.globalBlocks.doubleFrees},
            {"globalStale", a.globalBlocks.staleUses},
            {"localDoubleFrees", a.localBlocks.doubleFrees},
            {"fileDoubleCloses", files.doubleFrees},
            {"unlockErrors", win16::kernel::GlobalUnlockErrors()},
            {"lockedNow", win16::kernel::GlobalBlocksLockedNow()}};
}

// The process's resident memory now, in bytes.
inline long ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace win16::test
