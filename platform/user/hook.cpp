// Hooks of the Windows 3.1 kind: SetWindowsHook puts a procedure at the head of the chain and
// returns the one it displaces, which the new procedure passes to DefHookProc to call on. Only
// WH_MSGFILTER is ever called (by CallMsgFilter, which the dialog manager and message boxes call
// with MSGF_DIALOGBOX or MSGF_MESSAGEBOX); other kinds are kept and counted but never called.
#include <algorithm>

#include "user/state.h"

using namespace win16::user;

extern "C" {

HOOKPROC WINAPI SetWindowsHook(int id, HOOKPROC proc) {
    if (!proc) return nullptr;
    State& s = S();
    HOOKPROC previous = nullptr;
    for (const Hook& h : s.hooks) {
        if (h.id == id) {
            previous = h.proc;
            break;
        }
    }
    s.hooks.insert(s.hooks.begin(), Hook{id, proc});
    return previous;
}

BOOL WINAPI UnhookWindowsHook(int id, HOOKPROC proc) {
    State& s = S();
    auto it = std::find_if(s.hooks.begin(), s.hooks.end(), [&](const Hook& h) { return h.id == id && h.proc == proc; });
    if (it == s.hooks.end()) return FALSE;
    s.hooks.erase(it);
    return TRUE;
}

DWORD WINAPI DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC FAR* next) {
    if (!next || !*next) return 0;
    return static_cast<DWORD>((*next)(code, wParam, lParam));
}

BOOL WINAPI CallMsgFilter(MSG FAR* msg, int code) {
    State& s = S();
    for (const Hook& h : s.hooks)
        if (h.id == WH_MSGFILTER) return h.proc(code, 0, PTR_LPARAM(msg)) != 0;
    return FALSE;
}

}  // extern "C"
