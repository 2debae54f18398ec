// Sent messages: one thread, so sending is a direct call of the window procedure.
#include "user/state.h"

namespace win16::user {

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    proc = ProcFromToken(proc);
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

}  // namespace win16::user

using namespace win16::user;

extern "C" {

LRESULT WINAPI SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    return CallProc(w->proc, hwnd, msg, wParam, lParam);
}

LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallProc(proc, hwnd, msg, wParam, lParam);
}

}  // extern "C"
