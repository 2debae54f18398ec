// The cursor: its position (USER's, moved by mouse events and SetCursorPos), its shape and its
// show count. The display is told when the program moves it and when it appears or disappears.
#include <algorithm>

#include "user/state.h"

namespace win16::user {

namespace {
constexpr WORD kFirstStockCursor = 32512;  // IDC_ARROW
constexpr WORD kLastStockCursor = 32650;
}  // namespace

HCURSOR ArrowCursor() { return WORD_HANDLE(HCURSOR, kFirstStockCursor); }

void TellDisplayCursor() {
    State& s = S();
    bool shown = s.showCount >= 0 && s.cursorShape;
    if (s.display && shown != s.displayCursorShown) s.display->CursorShown(shown);
    s.displayCursorShown = shown;
}

}  // namespace win16::user

using namespace win16;
using namespace win16::user;

extern "C" {

HCURSOR WINAPI SetCursor(HCURSOR hcur) {
    State& s = S();
    HCURSOR old = s.cursorShape;
    s.cursorShape = hcur;
    TellDisplayCursor();
    return old;
}

// Only the system's stock cursors exist; the program has no cursor resources.
HCURSOR WINAPI LoadCursor(HINSTANCE hinst, LPCSTR name) {
    if (hinst || !IS_INTRESOURCE(name)) return HCURSOR{};
    WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    if (id < kFirstStockCursor || id > kLastStockCursor) return HCURSOR{};
    return WORD_HANDLE(HCURSOR, id);
}

void WINAPI GetCursorPos(POINT FAR* pt) {
    if (pt) *pt = S().cursor;
}

// As on Windows, placing the cursor makes a WM_MOUSEMOVE for the window under it.
void WINAPI SetCursorPos(int x, int y) {
    State& s = S();
    int w = s.desktop->rect.right, h = s.desktop->rect.bottom;
    s.cursor.x = static_cast<int16_t>(std::clamp(x, 0, std::max(0, w - 1)));
    s.cursor.y = static_cast<int16_t>(std::clamp(y, 0, std::max(0, h - 1)));
    if (s.display) s.display->CursorMoved(s.cursor.x, s.cursor.y);
    s.mouseMovePending = true;
}

int WINAPI ShowCursor(BOOL show) {
    State& s = S();
    s.showCount += show ? 1 : -1;
    TellDisplayCursor();
    return s.showCount;
}

}  // extern "C"
