// The button control: push and default push buttons, check boxes (plain, automatic, three-state),
// radio buttons and group boxes. Painters and dialog codes are picked by style & BS_TYPEMASK.
// A click is carried out through the button's own messages (BM_SETSTATE, BM_SETCHECK), then
// BN_CLICKED goes to the parent.
#include <algorithm>
#include <string>

#include "user/control_state.h"
#include "user/user.h"

namespace win16::user {
namespace {

struct ButtonState : ControlInfo {
    HWND hwnd = nullptr;
    HFONT font = nullptr;
    UINT check = 0;         // BST_UNCHECKED, BST_CHECKED, 2 (indeterminate)
    bool pushed = false;    // BM_SETSTATE: drawn pressed
    bool focused = false;
    bool mouseDown = false; // the left button went down on us and we hold the capture
    bool spaceDown = false;
};

DWORD ButtonType(HWND hwnd) { return WindowStyle(hwnd) & BS_TYPEMASK; }

void Line(HDC hdc, int x0, int y0, int x1, int y1) {
    MoveTo(hdc, x0, y0);
    LineTo(hdc, x1, y1);
}

class PenScope {
public:
    PenScope(HDC hdc, COLORREF color) : hdc_(hdc), pen_(CreatePen(PS_SOLID, 1, color)) {
        old_ = SelectObject(hdc, reinterpret_cast<HGDIOBJ>(pen_));
    }
    ~PenScope() {
        SelectObject(hdc_, old_);
        DeleteObject(reinterpret_cast<HGDIOBJ>(pen_));
    }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    HDC hdc_;
    HPEN pen_;
    HGDIOBJ old_;
};

// The label, with its focus rectangle around the text when the button has the focus.
void DrawLabel(ButtonState* bs, HDC hdc, RECT area, UINT format, bool focusRect) {
    std::string text = WindowText(bs->hwnd);
    FontScope font(hdc, bs->font ? bs->font : DefaultControlFont());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(bs->hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT measure = area;
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &measure, format | DT_CALCRECT);
    int w = measure.right - measure.left, h = measure.bottom - measure.top;
    RECT r = area;
    if (format & DT_CENTER) r.left = static_cast<int16_t>(area.left + ((area.right - area.left) - w) / 2);
    r.top = static_cast<int16_t>(area.top + ((area.bottom - area.top) - h) / 2);
    r.right = static_cast<int16_t>(r.left + w);
    r.bottom = static_cast<int16_t>(r.top + h);
    RECT draw = r;
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &draw, (format & ~DT_CENTER) | DT_LEFT);
    if (focusRect && bs->focused && !text.empty()) {
        RECT f = r;
        InflateRect(&f, 1, 1);
        IntersectRect(&f, &f, &area);
        DrawFocusRect(hdc, &f);
    }
}

void Button_PaintPush(ButtonState* bs, HDC hdc, const RECT& rc) {
    bool isDefault = ButtonType(bs->hwnd) == BS_DEFPUSHBUTTON;
    {
        SysBrush bg(COLOR_WINDOW);
        FillRect(hdc, &rc, bg);
    }
    // Black outline with its corners cut, a second line for the default button, then the face
    // with its light and dark edges (swapped to one shadow line while pressed).
    int l = rc.left, t = rc.top, r = rc.right - 1, b = rc.bottom - 1;
    {
        PenScope pen(hdc, GetSysColor(COLOR_WINDOWFRAME));
        Line(hdc, l + 1, t, r, t);
        Line(hdc, l + 1, b, r, b);
        Line(hdc, l, t + 1, l, b);
        Line(hdc, r, t + 1, r, b);
        if (isDefault) {
            Line(hdc, l + 1, t + 1, r, t + 1);
            Line(hdc, l + 1, b - 1, r, b - 1);
            Line(hdc, l + 1, t + 1, l + 1, b);
            Line(hdc, r - 1, t + 1, r - 1, b);
        }
    }
    int inset = isDefault ? 2 : 1;
    RECT face{static_cast<int16_t>(l + inset), static_cast<int16_t>(t + inset), static_cast<int16_t>(r - inset + 1),
              static_cast<int16_t>(b - inset + 1)};
    {
        SysBrush brush(COLOR_BTNFACE);
        FillRect(hdc, &face, brush);
    }
    int fl = face.left, ft = face.top, fr = face.right - 1, fb = face.bottom - 1;
    if (bs->pushed) {
        PenScope pen(hdc, GetSysColor(COLOR_BTNSHADOW));
        Line(hdc, fl, ft, fr + 1, ft);
        Line(hdc, fl, ft, fl, fb + 1);
    } else {
        {
            PenScope pen(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
            Line(hdc, fl, ft, fr, ft);
            Line(hdc, fl, ft, fl, fb);
            Line(hdc, fl + 1, ft + 1, fr - 1, ft + 1);
            Line(hdc, fl + 1, ft + 1, fl + 1, fb - 1);
        }
        PenScope pen(hdc, GetSysColor(COLOR_BTNSHADOW));
        Line(hdc, fl, fb, fr + 1, fb);
        Line(hdc, fr, ft, fr, fb + 1);
        Line(hdc, fl + 1, fb - 1, fr, fb - 1);
        Line(hdc, fr - 1, ft + 1, fr - 1, fb);
    }
    RECT label = face;
    InflateRect(&label, -2, -2);
    if (bs->pushed) OffsetRect(&label, 1, 1);
    DrawLabel(bs, hdc, label, DT_CENTER | DT_SINGLELINE, true);
}

int CheckBoxSize(HDC hdc) {
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    return std::clamp<int>(tm.tmHeight > 0 ? tm.tmHeight - 1 : 12, 10, 13);
}

void Button_PaintCheck(ButtonState* bs, HDC hdc, const RECT& rc, bool radio) {
    {
        SysBrush bg(COLOR_WINDOW);
        FillRect(hdc, &rc, bg);
    }
    int size;
    {
        FontScope font(hdc, bs->font ? bs->font : DefaultControlFont());
        size = CheckBoxSize(hdc);
    }
    bool leftText = (WindowStyle(bs->hwnd) & BS_LEFTTEXT) != 0;
    int top = rc.top + ((rc.bottom - rc.top) - size) / 2;
    int left = leftText ? rc.right - size : rc.left;
    RECT box{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + size),
             static_cast<int16_t>(top + size)};
    COLORREF ink = GetSysColor(IsWindowEnabled(bs->hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    {
        SysBrush fill(bs->pushed ? COLOR_BTNFACE : COLOR_WINDOW);
        FillRect(hdc, &box, fill);
    }
    PenScope pen(hdc, ink);
    if (radio) {
        // A round box: an octagon drawn edge by edge, a dot in it when checked.
        int c = size / 3, x0 = box.left, y0 = box.top, x1 = box.right - 1, y1 = box.bottom - 1;
        Line(hdc, x0 + c, y0, x1 - c, y0);
        Line(hdc, x1 - c, y0, x1, y0 + c);
        Line(hdc, x1, y0 + c, x1, y1 - c);
        Line(hdc, x1, y1 - c, x1 - c, y1);
        Line(hdc, x1 - c, y1, x0 + c, y1);
        Line(hdc, x0 + c, y1, x0, y1 - c);
        Line(hdc, x0, y1 - c, x0, y0 + c);
        Line(hdc, x0, y0 + c, x0 + c, y0);
        if (bs->check) {
            RECT dot = box;
            InflateRect(&dot, -(size / 3), -(size / 3));
            SysBrush brush(ink, true);
            FillRect(hdc, &dot, brush);
        }
    } else {
        SysBrush frame(ink, true);
        FrameRect(hdc, &box, frame);
        if (bs->check) {
            // The Windows 3.1 check mark: an X from corner to corner.
            Line(hdc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
            Line(hdc, box.right - 2, box.top + 1, box.left, box.bottom - 1);
        }
    }
    RECT label = rc;
    if (leftText)
        label.right = static_cast<int16_t>(box.left - 4);
    else
        label.left = static_cast<int16_t>(box.right + 4);
    DrawLabel(bs, hdc, label, DT_LEFT | DT_SINGLELINE, true);
}

void Button_PaintCheckBox(ButtonState* bs, HDC hdc, const RECT& rc) { Button_PaintCheck(bs, hdc, rc, false); }
void Button_PaintRadio(ButtonState* bs, HDC hdc, const RECT& rc) { Button_PaintCheck(bs, hdc, rc, true); }

// A frame with its text in the top edge; the inside belongs to the controls in the group.
void Button_PaintGroupBox(ButtonState* bs, HDC hdc, const RECT& rc) {
    FontScope font(hdc, bs->font ? bs->font : DefaultControlFont());
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    std::string text = WindowText(bs->hwnd);
    // The dialog's background does not reach under the box (children are clipped out of it), so
    // the box paints it, except where the controls of the group lie.
    SaveDC(hdc);
    HWND parent = GetParent(bs->hwnd);
    RECT mine;
    GetWindowRect(bs->hwnd, &mine);
    for (HWND sib = GetWindow(parent, GW_CHILD); sib; sib = GetWindow(sib, GW_HWNDNEXT)) {
        if (sib == bs->hwnd || !IsWindowVisible(sib)) continue;
        RECT r, overlap;
        GetWindowRect(sib, &r);
        if (!IntersectRect(&overlap, &r, &mine)) continue;
        ExcludeClipRect(hdc, overlap.left - mine.left, overlap.top - mine.top, overlap.right - mine.left,
                        overlap.bottom - mine.top);
    }
    {
        SysBrush bg(COLOR_WINDOW);
        FillRect(hdc, &rc, bg);
    }
    RestoreDC(hdc, -1);
    RECT frame = rc;
    frame.top = static_cast<int16_t>(rc.top + tm.tmHeight / 2);
    SysBrush brush(COLOR_WINDOWFRAME);
    FrameRect(hdc, &frame, brush);
    if (text.empty()) return;
    RECT label{static_cast<int16_t>(rc.left + 8), rc.top, rc.right, static_cast<int16_t>(rc.top + tm.tmHeight)};
    RECT measure = label;
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &measure, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    RECT gap{static_cast<int16_t>(label.left - 2), label.top, static_cast<int16_t>(measure.right + 2), label.bottom};
    IntersectRect(&gap, &gap, &rc);
    {
        SysBrush bg(COLOR_WINDOW);
        FillRect(hdc, &gap, bg);
    }
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(bs->hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &label, DT_LEFT | DT_SINGLELINE);
}

void Button_PaintNothing(ButtonState*, HDC, const RECT&) {}

struct ButtonKind {
    void (*paint)(ButtonState*, HDC, const RECT&);
    LRESULT dlgCode;
    bool checkable;
};

const ButtonKind kKinds[16] = {
    {Button_PaintPush, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, false},  // BS_PUSHBUTTON
    {Button_PaintPush, DLGC_BUTTON | DLGC_DEFPUSHBUTTON, false},    // BS_DEFPUSHBUTTON
    {Button_PaintCheckBox, DLGC_BUTTON, true},                      // BS_CHECKBOX
    {Button_PaintCheckBox, DLGC_BUTTON, true},                      // BS_AUTOCHECKBOX
    {Button_PaintRadio, DLGC_BUTTON | DLGC_RADIOBUTTON, true},      // BS_RADIOBUTTON
    {Button_PaintCheckBox, DLGC_BUTTON, true},                      // BS_3STATE
    {Button_PaintCheckBox, DLGC_BUTTON, true},                      // BS_AUTO3STATE
    {Button_PaintGroupBox, DLGC_STATIC, false},                     // BS_GROUPBOX
    {Button_PaintPush, DLGC_BUTTON, false},                         // BS_USERBUTTON
    {Button_PaintRadio, DLGC_BUTTON | DLGC_RADIOBUTTON, true},      // BS_AUTORADIOBUTTON
    {Button_PaintNothing, DLGC_BUTTON, false},                      // 10
    {Button_PaintNothing, DLGC_BUTTON, false},                      // BS_OWNERDRAW
    {Button_PaintNothing, DLGC_BUTTON, false},
    {Button_PaintNothing, DLGC_BUTTON, false},
    {Button_PaintNothing, DLGC_BUTTON, false},
    {Button_PaintNothing, DLGC_BUTTON, false},
};

const ButtonKind& KindOf(HWND hwnd) { return kKinds[ButtonType(hwnd)]; }

bool PointInClient(HWND hwnd, LPARAM lParam) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    return PtInRect(&rc, pt);
}

// The click itself: an automatic box checks itself through its own messages, then the parent
// hears BN_CLICKED.
void Button_Click(ButtonState* bs) {
    HWND hwnd = bs->hwnd;
    switch (ButtonType(hwnd)) {
    case BS_AUTOCHECKBOX: SendMessage(hwnd, BM_SETCHECK, bs->check ? BST_UNCHECKED : BST_CHECKED, 0); break;
    case BS_AUTO3STATE: SendMessage(hwnd, BM_SETCHECK, (bs->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON: {
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        HWND parent = GetParent(hwnd);
        for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other && other != hwnd;
             other = GetNextDlgGroupItem(parent, other, FALSE)) {
            if ((SendMessage(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) SendMessage(other, BM_SETCHECK, 0, 0);
        }
        break;
    }
    default: break;
    }
    if (IsWindow(hwnd)) NotifyParent(hwnd, BN_CLICKED);
}

// ---- Handlers --------------------------------------------------------------------------------

LRESULT Button_OnNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    ButtonState* bs = MakeControlState<ButtonState>(hwnd);
    if (!bs) return FALSE;  // no such window
    bs->font = DefaultControlFont();
    return DefWindowProc(hwnd, WM_NCCREATE, wParam, lParam);
}

LRESULT Button_OnPaint(ButtonState* bs) {
    return PaintControl(bs->hwnd, [bs](HDC hdc, const RECT& rc) { KindOf(bs->hwnd).paint(bs, hdc, rc); });
}

void Redraw(ButtonState* bs) { InvalidateRect(bs->hwnd, nullptr, FALSE); }

LRESULT Button_OnLButtonDown(ButtonState* bs) {
    if (ButtonType(bs->hwnd) == BS_GROUPBOX) return 0;
    if (GetFocus() != bs->hwnd) SetFocus(bs->hwnd);
    SetCapture(bs->hwnd);
    bs->mouseDown = true;
    SendMessage(bs->hwnd, BM_SETSTATE, TRUE, 0);
    return 0;
}

LRESULT Button_OnMouseMove(ButtonState* bs, LPARAM lParam) {
    if (!bs->mouseDown) return 0;
    bool inside = PointInClient(bs->hwnd, lParam);
    if (inside != bs->pushed) SendMessage(bs->hwnd, BM_SETSTATE, inside, 0);
    return 0;
}

LRESULT Button_OnLButtonUp(ButtonState* bs, LPARAM lParam) {
    if (!bs->mouseDown) return 0;
    bs->mouseDown = false;
    ReleaseCapture();
    bool inside = PointInClient(bs->hwnd, lParam);
    if (bs->pushed) SendMessage(bs->hwnd, BM_SETSTATE, FALSE, 0);  // not again after a drag out
    if (inside) Button_Click(bs);
    return 0;
}

LRESULT Button_OnKeyDown(ButtonState* bs, WPARAM vk) {
    if (vk != VK_SPACE || bs->spaceDown || ButtonType(bs->hwnd) == BS_GROUPBOX) return 0;
    bs->spaceDown = true;
    SendMessage(bs->hwnd, BM_SETSTATE, TRUE, 0);
    return 0;
}

LRESULT Button_OnKeyUp(ButtonState* bs, WPARAM vk) {
    if (vk != VK_SPACE || !bs->spaceDown) return 0;
    bs->spaceDown = false;
    SendMessage(bs->hwnd, BM_SETSTATE, FALSE, 0);
    Button_Click(bs);
    return 0;
}

LRESULT Button_OnSetFocus(ButtonState* bs) {
    bs->focused = true;
    Redraw(bs);
    return 0;
}

LRESULT Button_OnKillFocus(ButtonState* bs) {
    bs->focused = false;
    if (bs->mouseDown) {
        bs->mouseDown = false;
        if (GetCapture() == bs->hwnd) ReleaseCapture();
    }
    bs->spaceDown = false;
    if (bs->pushed) SendMessage(bs->hwnd, BM_SETSTATE, FALSE, 0);
    Redraw(bs);
    return 0;
}

LRESULT Button_OnCaptureLost(ButtonState* bs) {
    if (bs->mouseDown) {
        bs->mouseDown = false;
        if (bs->pushed) SendMessage(bs->hwnd, BM_SETSTATE, FALSE, 0);
    }
    return 0;
}

LRESULT Button_OnGetCheck(ButtonState* bs) { return KindOf(bs->hwnd).checkable ? bs->check : 0; }

LRESULT Button_OnSetCheck(ButtonState* bs, WPARAM check) {
    if (!KindOf(bs->hwnd).checkable) return 0;
    DWORD type = ButtonType(bs->hwnd);
    UINT value = (type == BS_3STATE || type == BS_AUTO3STATE) ? std::min<UINT>(check, 2) : (check ? 1 : 0);
    if (value != bs->check) {
        bs->check = value;
        Redraw(bs);
    }
    // Only the checked radio button of a group is a tab stop in Windows; keep ours simple.
    return 0;
}

LRESULT Button_OnGetState(ButtonState* bs) {
    return (bs->check & 3) | (bs->pushed ? 0x0004 : 0) | (bs->focused ? 0x0008 : 0);
}

LRESULT Button_OnSetState(ButtonState* bs, WPARAM state) {
    bool pushed = state != 0;
    if (pushed != bs->pushed) {
        bs->pushed = pushed;
        Redraw(bs);
        UpdateWindow(bs->hwnd);
    }
    return 0;
}

LRESULT Button_OnSetStyle(ButtonState* bs, WPARAM style, LPARAM redraw) {
    DWORD old = WindowStyle(bs->hwnd);
    DWORD now = (old & ~BS_TYPEMASK) | (style & BS_TYPEMASK);
    if (now != old) SetWindowLong(bs->hwnd, GWL_STYLE, static_cast<LONG>(now));
    if (LOWORD(redraw) && now != old) Redraw(bs);
    return 0;
}

LRESULT Button_OnSetText(ButtonState* bs, WPARAM wParam, LPARAM lParam) {
    LRESULT r = DefWindowProc(bs->hwnd, WM_SETTEXT, wParam, lParam);
    InvalidateRect(bs->hwnd, nullptr, FALSE);
    return r;
}

LRESULT Button_OnSetFont(ButtonState* bs, WPARAM wParam, LPARAM lParam) {
    bs->font = FontFromWParam(wParam);
    if (LOWORD(lParam)) Redraw(bs);
    return 0;
}

LRESULT Button_OnEnable(ButtonState* bs) {
    Redraw(bs);
    return 0;
}

LRESULT Button_OnMnemonicClick(ButtonState* bs) {
    if (!IsWindowEnabled(bs->hwnd)) return 0;
    SendMessage(bs->hwnd, BM_SETSTATE, TRUE, 0);
    SendMessage(bs->hwnd, BM_SETSTATE, FALSE, 0);
    Button_Click(bs);
    return 0;
}

LRESULT Button_OnNcHitTest(ButtonState* bs, WPARAM wParam, LPARAM lParam) {
    if (ButtonType(bs->hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
    return DefWindowProc(bs->hwnd, WM_NCHITTEST, wParam, lParam);
}

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) return Button_OnNcCreate(hwnd, wParam, lParam);
    ButtonState* bs = ControlStateOf<ButtonState>(hwnd);
    if (!bs) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT: return Button_OnPaint(bs);
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return Button_OnLButtonDown(bs);
    case WM_MOUSEMOVE: return Button_OnMouseMove(bs, lParam);
    case WM_LBUTTONUP: return Button_OnLButtonUp(bs, lParam);
    case WM_KEYDOWN: return Button_OnKeyDown(bs, wParam);
    case WM_KEYUP: return Button_OnKeyUp(bs, wParam);
    case WM_SETFOCUS: return Button_OnSetFocus(bs);
    case WM_KILLFOCUS: return Button_OnKillFocus(bs);
    case WM_CANCELMODE: return Button_OnCaptureLost(bs);
    case WM_GETDLGCODE: return KindOf(hwnd).dlgCode;
    case WM_NCHITTEST: return Button_OnNcHitTest(bs, wParam, lParam);
    case BM_GETCHECK: return Button_OnGetCheck(bs);
    case BM_SETCHECK: return Button_OnSetCheck(bs, wParam);
    case BM_GETSTATE: return Button_OnGetState(bs);
    case BM_SETSTATE: return Button_OnSetState(bs, wParam);
    case BM_SETSTYLE: return Button_OnSetStyle(bs, wParam, lParam);
    case BM_CLICK_INTERNAL: return Button_OnMnemonicClick(bs);
    case WM_SETTEXT: return Button_OnSetText(bs, wParam, lParam);
    case WM_SETFONT: return Button_OnSetFont(bs, wParam, lParam);
    case WM_GETFONT: return FontResult(bs->font);
    case WM_ENABLE: return Button_OnEnable(bs);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterButtonClass() {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = ButtonWndProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "Button";
    RegisterClass(&wc);
}

}  // namespace win16::user
