// The non-client area in the Windows 3.1 look: a 1-pixel black border (WS_BORDER); a thick
// dialog frame (WS_EX_DLGMODALFRAME, or WS_DLGFRAME without WS_BORDER): a black line and a
// 4-pixel band in the caption colour; a caption bar (WS_CAPTION) of SM_CYCAPTION pixels with its
// black line beneath, dark blue with white bold text when active, white with black text when not,
// and the system-menu box on its left (WS_SYSMENU).
#include <algorithm>

#include "gdi/gdi.h"
#include "user/state.h"

namespace win16::user {

namespace {

constexpr int kSysMenuWidth = 18;

struct Frame {
    int inset = 0;  // on every side
    bool dialog = false;
    bool border = false;
    bool caption = false;
    bool sysMenu = false;
};

Frame FrameOf(const Window& w) {
    Frame f;
    f.caption = (w.style & WS_CAPTION) == WS_CAPTION;
    f.dialog = (w.exStyle & WS_EX_DLGMODALFRAME) || (w.style & WS_CAPTION) == WS_DLGFRAME || (w.style & WS_THICKFRAME);
    f.border = !f.dialog && (w.style & WS_BORDER);
    f.sysMenu = f.caption && (w.style & WS_SYSMENU);
    f.inset = f.dialog ? GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CXDLGFRAME) : (f.border ? 1 : 0);
    return f;
}

HBRUSH SysBrush(int index) { return WORD_HANDLE(HBRUSH, index + 1); }

void Fill(HDC dc, int l, int t, int r, int b, int color) {
    RECT rc{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
    if (!Empty(rc)) FillRect(dc, &rc, SysBrush(color));
}

void Outline(HDC dc, int l, int t, int r, int b, int width, int color) {
    Fill(dc, l, t, r, t + width, color);
    Fill(dc, l, b - width, r, b, color);
    Fill(dc, l, t + width, l + width, b - width, color);
    Fill(dc, r - width, t + width, r, b - width, color);
}

RECT CaptionRect(const Window& w, const Frame& f) {
    RECT r = WindowRectScreen(w);
    int width = r.right - r.left;
    int top = f.inset;
    return RECT{static_cast<int16_t>(f.inset), static_cast<int16_t>(top), static_cast<int16_t>(width - f.inset),
                static_cast<int16_t>(top + GetSystemMetrics(SM_CYCAPTION) - 1)};
}

}  // namespace

void CalcClientRect(const Window& w, RECT& r) {
    Frame f = FrameOf(w);
    r.left = static_cast<int16_t>(r.left + f.inset);
    r.top = static_cast<int16_t>(r.top + f.inset);
    r.right = static_cast<int16_t>(r.right - f.inset);
    r.bottom = static_cast<int16_t>(r.bottom - f.inset);
    if (f.caption) r.top = static_cast<int16_t>(r.top + GetSystemMetrics(SM_CYCAPTION));
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
}

void DrawNonClient(HWND hwnd, bool active) {
    Window* w = Peek(hwnd);
    if (!w || !IsVisibleDeep(hwnd)) return;
    Frame f = FrameOf(*w);
    if (!f.inset && !f.caption) return;
    RECT wr = WindowRectScreen(*w);
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    std::string text = w->text;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    if (f.dialog) {
        Outline(dc, 0, 0, width, height, 1, COLOR_WINDOWFRAME);
        Outline(dc, 1, 1, width - 1, height - 1, f.inset - 1, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    } else if (f.border) {
        Outline(dc, 0, 0, width, height, 1, COLOR_WINDOWFRAME);
    }
    if (f.caption) {
        RECT cap = CaptionRect(*w, f);
        Fill(dc, cap.left, cap.top, cap.right, cap.bottom, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        Fill(dc, cap.left, cap.bottom, cap.right, cap.bottom + 1, COLOR_WINDOWFRAME);
        RECT textRect = cap;
        if (f.sysMenu) {
            int right = cap.left + kSysMenuWidth;
            Fill(dc, cap.left, cap.top, right, cap.bottom, COLOR_BTNFACE);
            Fill(dc, right, cap.top, right + 1, cap.bottom, COLOR_WINDOWFRAME);
            int mid = (cap.top + cap.bottom) / 2;
            Fill(dc, cap.left + 3, mid - 2, right - 2, mid + 2, COLOR_WINDOWFRAME);
            Fill(dc, cap.left + 4, mid - 1, right - 3, mid + 1, COLOR_BTNHIGHLIGHT);
            textRect.left = static_cast<int16_t>(right + 1);
        }
        HGDIOBJ oldFont = SelectObject(dc, WORD_HANDLE(HGDIOBJ, HANDLE_WORD(gdi::SystemFont())));
        COLORREF oldColor = SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        int oldMode = SetBkMode(dc, TRANSPARENT);
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SetBkMode(dc, oldMode);
        SetTextColor(dc, oldColor);
        SelectObject(dc, oldFont);
    }
    ReleaseDC(hwnd, dc);
}

int NcHitTest(HWND hwnd, POINT pt) {
    Window* w = Peek(hwnd);
    if (!w) return HTNOWHERE;
    RECT whole = WindowRectScreen(*w);
    if (!PtInRect(&whole, pt)) return HTNOWHERE;
    RECT client = ClientRectScreen(*w);
    if (PtInRect(&client, pt)) return HTCLIENT;
    Frame f = FrameOf(*w);
    if (f.caption) {
        RECT wr = WindowRectScreen(*w);
        RECT cap = Offset(CaptionRect(*w, f), wr.left, wr.top);
        cap.bottom = static_cast<int16_t>(cap.bottom + 1);
        if (PtInRect(&cap, pt)) return (f.sysMenu && pt.x < cap.left + kSysMenuWidth) ? HTSYSMENU : HTCAPTION;
    }
    return HTBORDER;
}

}  // namespace win16::user
