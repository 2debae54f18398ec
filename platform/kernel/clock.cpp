// The one clock of the platform: GetCurrentTime, timers and message times all read Now().
// Real time comes from the monotonic clock; a virtual clock moves only when the driver says so,
// so a headless run "waits" a minute in no time and every run is the same.
#include <chrono>

#include "kernel/kernel.h"

namespace win16::kernel {
namespace {

struct ClockState {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool isVirtual = false;
    uint32_t virtualNow = 0;

    uint32_t RealNow() const {
        auto elapsed = std::chrono::steady_clock::now() - start;
        // Milliseconds modulo 2^32, as a DWORD tick count wraps after 49.7 days.
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
};

ClockState& Clock() {
    static ClockState state;
    return state;
}

}  // namespace

uint32_t Now() {
    ClockState& c = Clock();
    return c.isVirtual ? c.virtualNow : c.RealNow();
}

bool ClockIsVirtual() { return Clock().isVirtual; }

void SetVirtualClock(bool isVirtual) {
    ClockState& c = Clock();
    if (isVirtual == c.isVirtual) return;
    if (isVirtual) {
        // Carry on from the real time so that nothing sees the clock jump back.
        c.virtualNow = c.RealNow();
    } else {
        // Going back to real time: rebase the real clock on the virtual time reached.
        c.start = std::chrono::steady_clock::now() - std::chrono::milliseconds(c.virtualNow);
    }
    c.isVirtual = isVirtual;
}

void AdvanceClockTo(uint32_t ms) {
    ClockState& c = Clock();
    if (!c.isVirtual) return;
    // Later in tick-count order, which survives the 2^32 wrap: a step forward of less than
    // 2^31 ms counts as forward.
    if (static_cast<int32_t>(ms - c.virtualNow) > 0) c.virtualNow = ms;
}

}  // namespace win16::kernel

extern "C" {

DWORD WINAPI GetCurrentTime(void) { return win16::kernel::Now(); }

DWORD WINAPI GetTickCount(void) { return win16::kernel::Now(); }

}
