// The static control: text labels (left, centred, right, word-wrapped or not, '&' prefixes),
// icons (STM_SETICON) and plain rectangles and frames.
#include <string>

#include "user/control_state.h"
#include "user/user.h"

namespace win16::user {
namespace {

struct StaticState : ControlInfo {
    HWND hwnd = nullptr;
    HFONT font = nullptr;
    HICON icon = nullptr;
};

DWORD StaticType(HWND hwnd) { return WindowStyle(hwnd) & 0x1F; }

// ---- Painters, picked by the style's type --------------------------------------------------

void Static_PaintText(StaticState* st, HDC hdc, const RECT& rc, UINT format) {
    DWORD style = WindowStyle(st->hwnd);
    {
        SysBrush bg(COLOR_WINDOW);
        FillRect(hdc, &rc, bg);
    }
    FontScope font(hdc, st->font ? st->font : DefaultControlFont());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(st->hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    std::string text = WindowText(st->hwnd);
    RECT r = rc;
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_EXPANDTABS);
}

void Static_PaintLeft(StaticState* st, HDC hdc, const RECT& rc) { Static_PaintText(st, hdc, rc, DT_LEFT | DT_WORDBREAK); }
void Static_PaintCenter(StaticState* st, HDC hdc, const RECT& rc) {
    Static_PaintText(st, hdc, rc, DT_CENTER | DT_WORDBREAK);
}
void Static_PaintRight(StaticState* st, HDC hdc, const RECT& rc) {
    Static_PaintText(st, hdc, rc, DT_RIGHT | DT_WORDBREAK);
}
void Static_PaintNoWrap(StaticState* st, HDC hdc, const RECT& rc) {
    Static_PaintText(st, hdc, rc, DT_LEFT | DT_SINGLELINE);
}

void Static_PaintIcon(StaticState* st, HDC hdc, const RECT& rc) {
    SysBrush bg(COLOR_WINDOW);
    FillRect(hdc, &rc, bg);
    if (st->icon) DrawIcon(hdc, 0, 0, st->icon);
}

void Static_PaintFill(HDC hdc, const RECT& rc, int color, bool frame) {
    SysBrush brush(color);
    if (frame)
        FrameRect(hdc, &rc, brush);
    else
        FillRect(hdc, &rc, brush);
}

void Static_PaintBlackRect(StaticState*, HDC hdc, const RECT& rc) { Static_PaintFill(hdc, rc, COLOR_WINDOWFRAME, false); }
void Static_PaintGrayRect(StaticState*, HDC hdc, const RECT& rc) { Static_PaintFill(hdc, rc, COLOR_BACKGROUND, false); }
void Static_PaintWhiteRect(StaticState*, HDC hdc, const RECT& rc) { Static_PaintFill(hdc, rc, COLOR_WINDOW, false); }
void Static_PaintBlackFrame(StaticState*, HDC hdc, const RECT& rc) { Static_PaintFill(hdc, rc, COLOR_WINDOWFRAME, true); }
void Static_PaintGrayFrame(StaticState*, HDC hdc, const RECT& rc) { Static_PaintFill(hdc, rc, COLOR_BACKGROUND, true); }
void Static_PaintWhiteFrame(StaticState*, HDC hdc, const RECT& rc) { Static_PaintFill(hdc, rc, COLOR_WINDOW, true); }
void Static_PaintNothing(StaticState*, HDC, const RECT&) {}

using Painter = void (*)(StaticState*, HDC, const RECT&);
const Painter kPainters[] = {
    Static_PaintLeft,        // SS_LEFT
    Static_PaintCenter,      // SS_CENTER
    Static_PaintRight,       // SS_RIGHT
    Static_PaintIcon,        // SS_ICON
    Static_PaintBlackRect,   // SS_BLACKRECT
    Static_PaintGrayRect,    // SS_GRAYRECT
    Static_PaintWhiteRect,   // SS_WHITERECT
    Static_PaintBlackFrame,  // SS_BLACKFRAME
    Static_PaintGrayFrame,   // SS_GRAYFRAME
    Static_PaintWhiteFrame,  // SS_WHITEFRAME
    Static_PaintNothing,     // SS_USERITEM
    Static_PaintNoWrap,      // SS_SIMPLE
    Static_PaintNoWrap,      // SS_LEFTNOWORDWRAP
};

Painter PainterFor(HWND hwnd) {
    DWORD type = StaticType(hwnd);
    return type < sizeof kPainters / sizeof kPainters[0] ? kPainters[type] : Static_PaintNothing;
}

// ---- Handlers --------------------------------------------------------------------------------

// The title of an icon static names an icon resource of the instance: "#n" for a number.
HICON LoadIconNamed(HINSTANCE hinst, const std::string& name) {
    if (name.empty()) return nullptr;
    if (name[0] == '#') {
        int id = 0;
        for (size_t i = 1; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) id = id * 10 + (name[i] - '0');
        return id ? LoadIcon(hinst, MAKEINTRESOURCE(id)) : nullptr;
    }
    return LoadIcon(hinst, name.c_str());
}

LRESULT Static_OnNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    StaticState* st = MakeControlState<StaticState>(hwnd);
    if (!st) return FALSE;  // no such window
    st->font = DefaultControlFont();
    return DefWindowProc(hwnd, WM_NCCREATE, wParam, lParam);
}

// An icon static takes the icon's size (a 0 x 0 template control shows its icon all the same).
void Static_FitIcon(StaticState* st) {
    int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    SetWindowPos(st->hwnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Static_OnCreate(StaticState* st, LPARAM lParam) {
    if (!st || StaticType(st->hwnd) != SS_ICON) return 0;
    auto* cs = LPARAM_PTR(CREATESTRUCT*, lParam);
    std::string name = cs && cs->lpszName ? cs->lpszName : "";
    st->icon = LoadIconNamed(cs ? cs->hInstance : nullptr, name);
    if (st->icon) Static_FitIcon(st);
    return 0;
}

LRESULT Static_OnPaint(StaticState* st) {
    return PaintControl(st->hwnd, [st](HDC hdc, const RECT& rc) { PainterFor(st->hwnd)(st, hdc, rc); });
}

LRESULT Static_OnSetText(StaticState* st, WPARAM wParam, LPARAM lParam) {
    LRESULT r = DefWindowProc(st->hwnd, WM_SETTEXT, wParam, lParam);
    if (StaticType(st->hwnd) == SS_ICON) return r;
    InvalidateRect(st->hwnd, nullptr, TRUE);
    return r;
}

LRESULT Static_OnSetIcon(StaticState* st, WPARAM wParam) {
    HICON old = st->icon;
    st->icon = WORD_HANDLE(HICON, wParam);
    if (st->icon) Static_FitIcon(st);
    InvalidateRect(st->hwnd, nullptr, TRUE);
    return HANDLE_WORD(old);
}

LRESULT Static_OnGetIcon(StaticState* st) { return HANDLE_WORD(st->icon); }

LRESULT Static_OnSetFont(StaticState* st, WPARAM wParam, LPARAM lParam) {
    st->font = FontFromWParam(wParam);
    if (LOWORD(lParam)) InvalidateRect(st->hwnd, nullptr, TRUE);
    return 0;
}

LRESULT Static_OnGetFont(StaticState* st) { return FontResult(st->font); }

LRESULT Static_OnEnable(StaticState* st) {
    InvalidateRect(st->hwnd, nullptr, TRUE);
    return 0;
}

LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) return Static_OnNcCreate(hwnd, wParam, lParam);
    StaticState* st = ControlStateOf<StaticState>(hwnd);
    if (!st) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: return Static_OnCreate(st, lParam);
    case WM_PAINT: return Static_OnPaint(st);
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: return Static_OnSetText(st, wParam, lParam);
    case WM_SETFONT: return Static_OnSetFont(st, wParam, lParam);
    case WM_GETFONT: return Static_OnGetFont(st);
    case WM_ENABLE: return Static_OnEnable(st);
    case STM_SETICON: return Static_OnSetIcon(st, wParam);
    case STM_GETICON: return Static_OnGetIcon(st);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterStaticClass() {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = StaticWndProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "Static";
    RegisterClass(&wc);
}

}  // namespace win16::user
