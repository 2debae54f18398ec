// The active window. Activation asks the window losing it first: a FALSE answer to
// WM_NCACTIVATE(FALSE) refuses the change (the documented veto that a window keeping the screen
// relies on), except when the window is going away (hidden or destroyed), which no answer stops.
// Order: WM_NCACTIVATE(FALSE), WM_ACTIVATE(WA_INACTIVE) to the old window; WM_ACTIVATEAPP(TRUE)
// to the top-level windows when the program had no active window; WM_NCACTIVATE(TRUE),
// WM_ACTIVATE to the new one, whose DefWindowProc then takes the focus.
#include "user/state.h"

namespace win16::user {

namespace {
bool OwnedBy(HWND hwnd, HWND owner) {
    for (Window* w = Peek(hwnd); w && w->owner; w = Peek(w->owner))
        if (w->owner == owner) return true;
    return false;
}

bool CanActivate(HWND hwnd, HWND leaving) {
    Window* w = Peek(hwnd);
    return w && hwnd != leaving && !w->destroying && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
           !OwnedBy(hwnd, leaving);
}
}  // namespace

bool Activate(HWND hwnd, UINT how, bool vetoable) {
    State& s = S();
    if (hwnd) {
        hwnd = TopLevelOf(hwnd);
        if (!Peek(hwnd)) return false;
    }
    HWND old = s.active;
    if (old == hwnd) return true;
    if (old && Peek(old)) {
        LRESULT allowed = SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        if (!allowed && vetoable && Peek(old)) return false;
        if (Peek(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(HANDLE_WORD(hwnd), 0));
    }
    if (hwnd && !Peek(hwnd)) hwnd = HWND{};
    s.active = hwnd;
    if (!hwnd) {
        if (s.appActive) {
            s.appActive = false;
            for (HWND t : TopLevelWindows()) SendMessage(t, WM_ACTIVATEAPP, FALSE, 0);
        }
        if (s.focus) FocusInternal(HWND{});
        return true;
    }
    BringToTop(hwnd);
    if (!s.appActive) {
        s.appActive = true;
        for (HWND t : TopLevelWindows()) SendMessage(t, WM_ACTIVATEAPP, TRUE, 0);
    }
    if (s.active != hwnd) return true;
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    if (s.active != hwnd) return true;
    SendMessage(hwnd, WM_ACTIVATE, how, MAKELPARAM(HANDLE_WORD(old), 0));
    if (s.active == hwnd && s.focus && TopLevelOf(s.focus) != hwnd) FocusInternal(HWND{});
    return true;
}

// The owner takes over when it can, else the topmost other window that can.
void ActivateOther(HWND leaving) {
    Window* l = Peek(leaving);
    HWND next{};
    if (l && l->owner && CanActivate(l->owner, leaving)) next = l->owner;
    if (!next) {
        for (HWND t : TopLevelWindows()) {
            if (CanActivate(t, leaving)) {
                next = t;
                break;
            }
        }
    }
    Activate(next, WA_ACTIVE, false);
}

}  // namespace win16::user

using namespace win16::user;

extern "C" {

HWND WINAPI GetActiveWindow(void) { return S().active; }

HWND WINAPI SetActiveWindow(HWND hwnd) {
    State& s = S();
    HWND old = s.active;
    if (!Find(hwnd)) return HWND{};
    if (!Activate(hwnd, WA_ACTIVE, true)) return HWND{};
    return old;
}

}  // extern "C"
