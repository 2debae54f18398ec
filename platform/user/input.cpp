// Display events become input messages here, one event at a time as the queue is read.
//
// Mouse: to the capture window, else to the window under the cursor (a disabled child's input
// goes to its parent; nothing goes to a window whose top-level window is disabled). Each mouse
// message is preceded by WM_NCHITTEST and WM_SETCURSOR, and a button press on an inactive
// top-level window by WM_MOUSEACTIVATE and the activation. When the window under the cursor
// changes without the mouse moving, or SetCursorPos is called, a WM_MOUSEMOVE is made at the
// next read. Keys: to the focus window; with no focus, to the active window as WM_SYSKEYDOWN and
// WM_SYSKEYUP. Ctrl+Esc is the system's: it posts WM_SYSCOMMAND SC_TASKLIST to the active window.
// A close request from the desktop becomes WM_SYSCOMMAND SC_CLOSE for the active window.
#include <algorithm>
#include <cstdlib>

#include "kernel/kernel.h"
#include "user/state.h"

namespace win16::user {

namespace {

constexpr uint32_t kDoubleClickMs = 500;

bool Down(int vk) { return (S().keys[vk & 0xFF] & 0x80) != 0; }

WPARAM MouseKeys() {
    WPARAM mk = 0;
    if (Down(VK_LBUTTON)) mk |= MK_LBUTTON;
    if (Down(VK_RBUTTON)) mk |= MK_RBUTTON;
    if (Down(VK_MBUTTON)) mk |= MK_MBUTTON;
    if (Down(VK_SHIFT)) mk |= MK_SHIFT;
    if (Down(VK_CONTROL)) mk |= MK_CONTROL;
    return mk;
}

void SetKey(int vk, bool down) {
    uint8_t& k = S().keys[vk & 0xFF];
    if (down && !(k & 0x80)) k ^= 0x01;  // the toggle flips on each press
    k = static_cast<uint8_t>(down ? (k | 0x80) : (k & ~0x80));
}

bool InputBlocked(HWND hwnd) {
    for (Window* w = Peek(hwnd); w && HANDLE_WORD(w->hwnd) != kDesktopHandle; w = Peek(w->parent))
        if (w->style & WS_DISABLED) return true;
    return false;
}

void Queue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t time) {
    State& s = S();
    s.input.push_back(MSG{hwnd, msg, wParam, lParam, time, s.cursor});
}

void MouseMessage(UINT msg, uint32_t time) {
    State& s = S();
    HWND under = HitWindow(s.cursor);
    s.underCursor = under;
    HWND target = s.capture ? s.capture : under;
    if (!target || !Peek(target)) return;
    LPARAM screenPt = MAKELPARAM(s.cursor.x, s.cursor.y);
    int hit = HTCLIENT;
    if (!s.capture) {
        hit = static_cast<int16_t>(SendMessage(target, WM_NCHITTEST, 0, screenPt));
        std::vector<HWND> transparent;  // what lies beneath a transparent window gets the input
        while (hit == HTTRANSPARENT) {
            Window* w = Peek(target);
            if (!w || !(w->style & WS_CHILD)) break;
            transparent.push_back(target);
            HWND beneath = HitWindow(s.cursor, transparent);
            if (!beneath || beneath == target) break;
            target = beneath;
            hit = static_cast<int16_t>(SendMessage(target, WM_NCHITTEST, 0, screenPt));
        }
    }
    if (!Peek(target) || InputBlocked(target)) return;

    bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
    bool eat = false;
    if (press && !s.capture) {
        HWND top = TopLevelOf(target);
        if (top && top != s.active) {
            LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, HANDLE_WORD(top), MAKELPARAM(hit, msg));
            if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT) Activate(top, WA_CLICKACTIVE, true);
            eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
        }
    }
    if (!Peek(target)) return;
    if (!s.capture) SendMessage(target, WM_SETCURSOR, HANDLE_WORD(target), MAKELPARAM(hit, msg));
    if (eat || !Peek(target)) return;

    bool client = s.capture || hit == HTCLIENT;
    if (press) {
        Window* w = Peek(target);
        bool wants = !client || (w->cls->wc.style & CS_DBLCLKS);
        const State::Click& c = s.lastClick;
        if (wants && c.hwnd == target && c.message == msg && time - c.time <= kDoubleClickMs &&
            std::abs(c.pt.x - s.cursor.x) <= 2 && std::abs(c.pt.y - s.cursor.y) <= 2) {
            msg += 2;  // WM_xBUTTONDBLCLK
            s.lastClick = State::Click{};
        } else {
            s.lastClick = State::Click{target, msg, time, s.cursor};
        }
    }
    if (client) {
        POINT p = s.cursor;
        ScreenToClient(target, &p);
        Queue(target, msg, MouseKeys(), MAKELPARAM(p.x, p.y), time);
    } else {
        Queue(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), screenPt, time);
    }
}

void KeyMessage(const display::Event& e, bool down) {
    State& s = S();
    bool wasDown = Down(e.vk);
    SetKey(e.vk, down);
    bool alt = e.alt || Down(VK_MENU);
    if (down && e.vk == VK_ESCAPE && Down(VK_CONTROL)) {
        if (s.active) PostMessage(s.active, WM_SYSCOMMAND, SC_TASKLIST, 0);
        return;
    }
    HWND target = s.focus;
    bool sys = alt || e.vk == VK_F10;
    if (!target || !Peek(target)) {
        target = s.active;
        sys = true;
    }
    if (!target || !Peek(target)) return;
    uint8_t ch = e.ch;
    if (down && e.dead) {
        s.composing = true;
        s.composingIn = target;
    } else if (down && s.composing && ch) {
        // The composition's character (its text may follow the key that completed it): typed
        // only where the dead key went, as the focus may have moved since.
        s.composing = false;
        if (ch >= 0x20 && target != s.composingIn) ch = 0;
    }
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    DWORD lp = 1u | (static_cast<DWORD>(ch) << 16);
    if (alt) lp |= 1u << 29;
    if (!down) lp |= (1u << 30) | (1u << 31);
    else if (wasDown) lp |= 1u << 30;
    Queue(target, msg, e.vk, static_cast<LPARAM>(static_cast<LONG>(lp)), e.time);
}

void Convert(const display::Event& e) {
    State& s = S();
    int w = s.desktop->rect.right, h = s.desktop->rect.bottom;
    // Where the event puts the cursor; false when it stays where it was.
    auto place = [&] {
        const POINT was = s.cursor;
        const int x = e.relative ? was.x + e.x : e.x, y = e.relative ? was.y + e.y : e.y;
        s.cursor.x = static_cast<int16_t>(std::clamp(x, 0, std::max(0, w - 1)));
        s.cursor.y = static_cast<int16_t>(std::clamp(y, 0, std::max(0, h - 1)));
        return s.cursor.x != was.x || s.cursor.y != was.y;
    };
    static const int buttonKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    int button = std::clamp(e.button, 0, 2);
    switch (e.kind) {
    case display::EventKind::MouseMove:
        // Travel against the screen's edge moves nothing.
        if (!place() && e.relative) break;
        MouseMessage(WM_MOUSEMOVE, e.time);
        break;
    case display::EventKind::ButtonDown:
        place();
        SetKey(buttonKeys[button], true);
        MouseMessage(static_cast<UINT>(WM_LBUTTONDOWN + 3 * button), e.time);
        break;
    case display::EventKind::ButtonUp:
        place();
        SetKey(buttonKeys[button], false);
        MouseMessage(static_cast<UINT>(WM_LBUTTONUP + 3 * button), e.time);
        break;
    case display::EventKind::KeyDown: KeyMessage(e, true); break;
    case display::EventKind::KeyUp: KeyMessage(e, false); break;
    case display::EventKind::Close:
        // As a click on the close box: the active window's WM_SYSCOMMAND decides (DefWindowProc
        // closes, a saver or a dialog may refuse), never a WM_CLOSE behind its back.
        if (HWND top = s.active ? TopLevelOf(s.active) : HWND{}; top && Peek(top))
            Queue(top, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(s.cursor.x, s.cursor.y), e.time);
        break;
    }
}

}  // namespace

bool TakeInput(HWND filter, UINT first, UINT last, bool remove, MSG& msg) {
    State& s = S();
    for (;;) {
        for (auto it = s.input.begin(); it != s.input.end(); ++it) {
            if ((filter && it->hwnd != filter) || !InRange(it->message, first, last)) continue;
            msg = *it;
            if (remove) s.input.erase(it);
            return true;
        }
        if (s.mouseMovePending) {
            s.mouseMovePending = false;
            MouseMessage(WM_MOUSEMOVE, kernel::Now());
            continue;
        }
        display::Event e;
        if (!s.display || !s.display->NextEvent(e)) return false;
        Convert(e);
    }
}

}  // namespace win16::user

using namespace win16::user;

extern "C" {

int WINAPI GetKeyState(int vk) {
    uint8_t k = S().keys[vk & 0xFF];
    return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

int WINAPI GetAsyncKeyState(int vk) { return (S().keys[vk & 0xFF] & 0x80) ? static_cast<int16_t>(0x8000) : 0; }

}  // extern "C"
