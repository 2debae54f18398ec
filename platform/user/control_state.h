// Shared by the control files: their state on the window (control_info.h), notifications to the
// parent and the small drawing helpers every control paints with.
#pragma once

#include <string>

#include "user/control_info.h"
#include "win16.h"

namespace win16::user {

// Private message: the dialog manager asks a button to act as if clicked (a mnemonic). The
// button answers with its own BM_SETSTATE / BM_SETCHECK messages and BN_CLICKED.
constexpr UINT BM_CLICK_INTERNAL = WM_USER + 0x70;

// WM_COMMAND to the control's parent, Windows 3.1 packing.
inline void NotifyParent(HWND control, UINT code) {
    HWND parent = GetParent(control);
    if (parent) SendMessage(parent, WM_COMMAND, GET_WM_COMMAND_MPS(GetWindowWord(control, GWW_ID), control, code));
}

inline DWORD WindowStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// A control the dialog manager may move the focus to: visible and enabled by its own style (the
// dialog itself may still be hidden, as during WM_INITDIALOG).
inline bool ControlUsable(HWND hwnd) {
    DWORD style = WindowStyle(hwnd);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// WM_PAINT of a control: `paint(hdc, client)` between BeginPaint and EndPaint.
template <typename Paint>
LRESULT PaintControl(HWND hwnd, Paint paint) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        paint(hdc, rc);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

// A solid brush of a system colour for the length of one paint.
class SysBrush {
public:
    explicit SysBrush(int colorIndex) : brush_(CreateSolidBrush(GetSysColor(colorIndex))) {}
    explicit SysBrush(COLORREF color, bool) : brush_(CreateSolidBrush(color)) {}
    ~SysBrush() {
        if (brush_) DeleteObject(reinterpret_cast<HGDIOBJ>(brush_));
    }
    SysBrush(const SysBrush&) = delete;
    SysBrush& operator=(const SysBrush&) = delete;
    operator HBRUSH() const { return brush_; }

private:
    HBRUSH brush_;
};

// Selects a font for a scope and puts the previous one back.
class FontScope {
public:
    FontScope(HDC hdc, HFONT font) : hdc_(hdc) {
        if (font) old_ = SelectObject(hdc, reinterpret_cast<HGDIOBJ>(font));
    }
    ~FontScope() {
        if (old_) SelectObject(hdc_, old_);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    HDC hdc_;
    HGDIOBJ old_ = nullptr;
};

// A font handle as WM_SETFONT carries it and as WM_GETFONT returns it.
inline HFONT FontFromWParam(WPARAM wParam) { return WORD_HANDLE(HFONT, wParam); }
inline LRESULT FontResult(HFONT font) { return static_cast<LRESULT>(HANDLE_WORD(font)); }
inline HFONT DefaultControlFont() { return reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// A window's text through the core, as GetWindowText reads it.
inline std::string WindowText(HWND hwnd) {
    int len = GetWindowTextLength(hwnd);
    if (len <= 0) return {};
    std::string s(static_cast<size_t>(len) + 1, '\0');
    int got = GetWindowText(hwnd, s.data(), len + 1);
    s.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return s;
}

// The character after the first single '&' of a text, upper-cased; 0 when the text has none.
char MnemonicOf(const std::string& text);

// A vertical scroll bar drawn inside a control's client area (the list box's WS_VSCROLL):
// geometry, painting and hit testing live in scrollbar.cpp.
struct VScrollBar {
    RECT bar{};    // the whole bar
    RECT up{};     // the arrow boxes
    RECT down{};
    RECT thumb{};  // empty when there is no room for one
    int trackTop = 0, trackHeight = 0, thumbHeight = 0;
};
enum class ScrollHit { None, LineUp, LineDown, PageUp, PageDown, Thumb };
// pos runs from 0 to maxPos; the thumb shows where.
VScrollBar LayoutVScroll(const RECT& bar, int pos, int maxPos);
void PaintVScroll(HDC hdc, const VScrollBar& sb, bool enabled);
ScrollHit HitVScroll(const VScrollBar& sb, POINT pt);
// The position for a thumb dragged so that its top is at `thumbTop`.
int VScrollPosAt(const VScrollBar& sb, int thumbTop, int maxPos);

// The class registrations, one per control file.
void RegisterStaticClass();
void RegisterButtonClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterDialogClass();

}  // namespace win16::user
