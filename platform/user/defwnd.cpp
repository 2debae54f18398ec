// DefWindowProc: what a window does with the messages its procedure passes on.
//
// System commands: SC_CLOSE sends WM_CLOSE. There is no task list and no other program to switch
// to here, so SC_TASKLIST, SC_NEXTWINDOW, SC_PREVWINDOW, SC_SCREENSAVE and SC_KEYMENU do nothing
// visible. Alt+F4 asks the top-level window to close (SC_CLOSE); Alt+Tab and Alt+Esc ask for the
// next window (SC_NEXTWINDOW, SC_PREVWINDOW with Shift). A double click on the system-menu box
// closes the window.
#include <algorithm>
#include <cstring>

#include "user/state.h"

namespace win16::user {

namespace {

LRESULT OnNcCreate(Window& w, LPARAM lParam) {
    auto* cs = LPARAM_PTR(const CREATESTRUCT*, lParam);
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w.text = cs->lpszName;
    return TRUE;
}

LRESULT OnSetText(HWND hwnd, Window& w, LPARAM lParam) {
    const char* text = LPARAM_PTR(const char*, lParam);
    w.text = text ? text : "";
    if ((w.style & WS_CAPTION) == WS_CAPTION) DrawNonClient(hwnd, w.captionActive);
    return TRUE;
}

LRESULT OnGetText(const Window& w, WPARAM size, LPARAM lParam) {
    char* buffer = LPARAM_PTR(char*, lParam);
    if (!buffer || size == 0) return 0;
    size_t n = std::min<size_t>(size - 1u, w.text.size());
    std::memcpy(buffer, w.text.data(), n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT OnEraseBackground(HWND hwnd, const Window& w, WPARAM wParam) {
    HBRUSH brush = w.cls->wc.hbrBackground;
    if (!brush) return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(WORD_HANDLE(HDC, wParam), &r, brush);
    return 1;
}

LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnSetCursor(HWND hwnd, const Window& w, WPARAM wParam, LPARAM lParam) {
    if ((w.style & WS_CHILD) && SendMessage(w.parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    int hit = static_cast<int16_t>(LOWORD(lParam));
    if (hit == HTCLIENT) {
        if (w.cls->wc.hCursor) {
            SetCursor(w.cls->wc.hCursor);
            return TRUE;
        }
        return FALSE;
    }
    if (hit != HTERROR && hit != HTNOWHERE) SetCursor(ArrowCursor());
    return FALSE;
}

LRESULT OnMouseActivate(const Window& w, WPARAM wParam, LPARAM lParam) {
    if (w.style & WS_CHILD) {
        LRESULT r = SendMessage(w.parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
    }
    return MA_ACTIVATE;
}

LRESULT OnSysCommand(HWND hwnd, WPARAM wParam) {
    switch (wParam & 0xFFF0) {
    case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
    default: break;  // no task list, no other window to switch to, no menus
    }
    return 0;
}

LRESULT OnSysKeyDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    bool alt = (static_cast<DWORD>(lParam) & (1u << 29)) != 0;
    if (!alt) return 0;
    HWND top = TopLevelOf(hwnd);
    if (!top) return 0;
    if (wParam == VK_F4) SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    else if (wParam == VK_TAB || wParam == VK_ESCAPE)
        SendMessage(top, WM_SYSCOMMAND, (GetKeyState(VK_SHIFT) < 0) ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    return 0;
}

LRESULT OnCtlColor(WPARAM wParam) {
    HDC dc = WORD_HANDLE(HDC, wParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return HANDLE_WORD(GetStockObject(WHITE_BRUSH));
}

}  // namespace

}  // namespace win16::user

using namespace win16;
using namespace win16::user;

extern "C" {

LRESULT WINAPI DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: return OnNcCreate(*w, lParam);
    case WM_NCCALCSIZE:
        if (RECT* r = LPARAM_PTR(RECT*, lParam)) CalcClientRect(*w, *r);
        return 0;
    case WM_NCHITTEST: return NcHitTest(hwnd, POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
    case WM_NCPAINT: DrawNonClient(hwnd, w->captionActive); return 0;
    case WM_NCACTIVATE:
        w->captionActive = wParam != 0;
        DrawNonClient(hwnd, wParam != 0);
        return TRUE;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTSYSMENU) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_SETTEXT: return OnSetText(hwnd, *w, lParam);
    case WM_GETTEXT: return OnGetText(*w, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_ERASEBKGND: return OnEraseBackground(hwnd, *w, wParam);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, wParam);
    case WM_SYSKEYDOWN: return OnSysKeyDown(hwnd, wParam, lParam);
    case WM_SETCURSOR: return OnSetCursor(hwnd, *w, wParam, lParam);
    case WM_MOUSEACTIVATE: return OnMouseActivate(*w, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hwnd);
        return 0;
    case WM_CTLCOLOR: return OnCtlColor(wParam);
    case WM_CANCELMODE:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    default: return 0;
    }
}

}  // extern "C"
