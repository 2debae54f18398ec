// Timers, all on the platform clock. A timer has at most one tick pending: a WM_TIMER is made
// when the timer is due and no earlier one is waiting; once taken, the next tick is due one
// period later, counted from the moment it was taken.
#include <algorithm>

#include "kernel/kernel.h"
#include "user/state.h"

namespace win16::user {

namespace {
bool Matches(const Timer& t, HWND filter) { return !filter || t.hwnd == filter; }
}  // namespace

bool TakeTimer(HWND filter, UINT first, UINT last, bool remove, MSG& msg) {
    if (!InRange(WM_TIMER, first, last)) return false;
    State& s = S();
    uint32_t now = kernel::Now();
    Timer* best = nullptr;
    for (Timer& t : s.timers)
        if (Matches(t, filter) && t.due <= now && (!best || t.due < best->due)) best = &t;
    if (!best) return false;
    msg = MSG{best->hwnd, WM_TIMER, static_cast<WPARAM>(best->id), reinterpret_cast<LPARAM>(best->proc), now, s.cursor};
    if (remove) best->due = now + best->period;
    return true;
}

std::optional<uint32_t> NextTimerDue(HWND filter, UINT first, UINT last) {
    if (!InRange(WM_TIMER, first, last)) return std::nullopt;
    std::optional<uint32_t> due;
    for (const Timer& t : S().timers)
        if (Matches(t, filter) && (!due || t.due < *due)) due = t.due;
    return due;
}

void KillTimersOf(HWND hwnd) { std::erase_if(S().timers, [&](const Timer& t) { return t.hwnd == hwnd; }); }

}  // namespace win16::user

using namespace win16;
using namespace win16::user;

extern "C" {

UINT WINAPI SetTimer(HWND hwnd, UINT id, UINT timeout, TIMERPROC proc) {
    State& s = S();
    if (hwnd && !Find(hwnd)) return 0;
    UINT period = std::max<UINT>(timeout, 1);
    uint32_t due = kernel::Now() + period;
    if (hwnd) {
        for (Timer& t : s.timers) {
            if (t.hwnd == hwnd && t.id == id) {
                t.period = period;
                t.proc = proc;
                t.due = due;
                return id ? id : 1;
            }
        }
        s.timers.push_back(Timer{hwnd, id, period, proc, due});
        return id ? id : 1;
    }
    // A timer without a window gets a fresh identifier.
    for (int tries = 0; tries < 0x10000; ++tries) {
        UINT candidate = s.nextThreadTimer++;
        if (candidate == 0) continue;
        bool used = std::any_of(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == candidate; });
        if (used) continue;
        s.timers.push_back(Timer{HWND{}, candidate, period, proc, due});
        return candidate;
    }
    return 0;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT id) {
    State& s = S();
    auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == s.timers.end()) return FALSE;
    s.timers.erase(it);
    return TRUE;
}

}  // extern "C"
