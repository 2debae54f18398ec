// The message queue of the one thread. Retrieval order: posted messages, then WM_QUIT, then
// input (display events converted one at a time as they are fetched), then WM_PAINT for a window
// that needs painting (parents before children, top windows first), then WM_TIMER for a due
// timer. With nothing ready GetMessage waits on the display until input comes or the next timer
// falls due. A display that says the run must stop ends the loop as WM_QUIT would.
#include <algorithm>

#include "kernel/kernel.h"
#include "user/state.h"

namespace win16::user {

bool InRange(UINT msg, UINT first, UINT last) { return (first == 0 && last == 0) || (msg >= first && msg <= last); }

void PurgeMessagesOf(HWND hwnd) {
    State& s = S();
    std::erase_if(s.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(s.input, [&](const MSG& m) { return m.hwnd == hwnd; });
}

namespace {

bool PeekInternal(MSG& msg, HWND hwnd, UINT first, UINT last, bool remove) {
    State& s = S();
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if ((hwnd && it->hwnd != hwnd) || !InRange(it->message, first, last)) continue;
        msg = *it;
        if (remove) s.posted.erase(it);
        s.last = msg;
        return true;
    }
    if (s.quitPosted) {
        msg = MSG{HWND{}, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, kernel::Now(), s.cursor};
        if (remove) s.quitPosted = false;
        s.last = msg;
        return true;
    }
    if (TakeInput(hwnd, first, last, remove, msg)) {
        s.last = msg;
        return true;
    }
    if (InRange(WM_PAINT, first, last)) {
        if (HWND p = FindWindowToPaint(hwnd)) {
            msg = MSG{p, WM_PAINT, 0, 0, kernel::Now(), s.cursor};
            s.last = msg;
            return true;
        }
    }
    if (TakeTimer(hwnd, first, last, remove, msg)) {
        s.last = msg;
        return true;
    }
    return false;
}

void Idle(HWND hwnd, UINT first, UINT last) {
    State& s = S();
    TellDisplayShownWindows();
    if (!s.display || !s.display->Wait(NextTimerDue(hwnd, first, last))) {
        s.quitPosted = true;
        s.quitCode = 0;
    }
}

}  // namespace

}  // namespace win16::user

using namespace win16;
using namespace win16::user;

extern "C" {

BOOL WINAPI PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    if (hwnd && !Find(hwnd)) return FALSE;
    s.posted.push_back(MSG{hwnd, msg, wParam, lParam, kernel::Now(), s.cursor});
    return TRUE;
}

void WINAPI PostQuitMessage(int code) {
    State& s = S();
    s.quitPosted = true;
    s.quitCode = code;
}

BOOL WINAPI GetMessage(MSG FAR* lpmsg, HWND hwnd, UINT first, UINT last) {
    MSG msg{};
    while (!PeekInternal(msg, hwnd, first, last, true)) Idle(hwnd, first, last);
    if (lpmsg) *lpmsg = msg;
    return msg.message != WM_QUIT;
}

BOOL WINAPI PeekMessage(MSG FAR* lpmsg, HWND hwnd, UINT first, UINT last, UINT flags) {
    MSG msg{};
    if (!PeekInternal(msg, hwnd, first, last, (flags & PM_REMOVE) != 0)) return FALSE;
    if (lpmsg) *lpmsg = msg;
    return TRUE;
}

BOOL WINAPI WaitMessage(void) {
    MSG msg;
    if (!PeekInternal(msg, HWND{}, 0, 0, false)) Idle(HWND{}, 0, 0);
    return TRUE;
}

// The character a key types travels in the scan-code byte of the key message (bits 16-23).
BOOL WINAPI TranslateMessage(const MSG FAR* lpmsg) {
    if (!lpmsg || (lpmsg->message != WM_KEYDOWN && lpmsg->message != WM_SYSKEYDOWN)) return FALSE;
    BYTE ch = static_cast<BYTE>((static_cast<DWORD>(lpmsg->lParam) >> 16) & 0xFF);
    if (!ch) return FALSE;
    State& s = S();
    UINT msg = lpmsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    s.posted.push_front(MSG{lpmsg->hwnd, msg, ch, lpmsg->lParam, lpmsg->time, lpmsg->pt});
    return TRUE;
}

}  // extern "C"

namespace win16::user {
const MSG* DispatchedMessage() { return S().dispatching; }
}  // namespace win16::user

extern "C" {

LONG WINAPI DispatchMessage(const MSG FAR* lpmsg) {
    if (!lpmsg) return 0;
    if (lpmsg->message == WM_TIMER && lpmsg->lParam) {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(lpmsg->lParam);
        proc(lpmsg->hwnd, WM_TIMER, lpmsg->wParam, kernel::Now());
        return 0;
    }
    Window* w = Find(lpmsg->hwnd);
    if (!w) return 0;
    State& s = S();
    const MSG* outer = s.dispatching;
    s.dispatching = lpmsg;
    LONG result = CallProc(w->proc, lpmsg->hwnd, lpmsg->message, lpmsg->wParam, lpmsg->lParam);
    S().dispatching = outer;
    return result;
}

DWORD WINAPI GetMessagePos(void) {
    const MSG& m = S().last;
    return static_cast<DWORD>(MAKELONG(m.pt.x, m.pt.y));
}

LONG WINAPI GetMessageTime(void) { return static_cast<LONG>(S().last.time); }

}  // extern "C"
