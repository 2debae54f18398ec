// The keyboard focus and the mouse capture.
//
// SetFocus on a window of an inactive top-level window activates that window first; when the
// activation is refused, the focus does not move and SetFocus returns NULL. As on Windows, a
// disabled window can be given the focus by SetFocus; disabling the focus window takes it away.
#include "user/state.h"

namespace win16::user {

void FocusInternal(HWND hwnd) {
    State& s = S();
    HWND old = s.focus;
    if (old == hwnd) return;
    s.focus = hwnd;
    if (old && Peek(old)) SendMessage(old, WM_KILLFOCUS, HANDLE_WORD(hwnd), 0);
    if (hwnd && s.focus == hwnd && Peek(hwnd)) SendMessage(hwnd, WM_SETFOCUS, HANDLE_WORD(old), 0);
}

}  // namespace win16::user

using namespace win16::user;

extern "C" {

HWND WINAPI SetFocus(HWND hwnd) {
    State& s = S();
    HWND old = s.focus;
    if (!hwnd) {
        FocusInternal(HWND{});
        return old;
    }
    Window* w = Find(hwnd);
    if (!w || w == s.desktop.get()) return HWND{};
    HWND top = TopLevelOf(hwnd);
    if (top != s.active) {
        if (!Activate(top, WA_ACTIVE, true) || !Peek(hwnd)) return HWND{};
    }
    FocusInternal(hwnd);
    return old;
}

HWND WINAPI GetFocus(void) { return S().focus; }

HWND WINAPI SetCapture(HWND hwnd) {
    State& s = S();
    HWND old = s.capture;
    if (Find(hwnd)) s.capture = hwnd;
    return old;
}

void WINAPI ReleaseCapture(void) {
    State& s = S();
    s.capture = HWND{};
    NoteWindowsChanged();
}

HWND WINAPI GetCapture(void) { return S().capture; }

}  // extern "C"
