// The single-line edit control: typing, selection with the keyboard and the mouse, masking
// (ES_PASSWORD), the length limit, horizontal scrolling (ES_AUTOHSCROLL; without it a character
// that would not fit is refused, as Windows 3.1 does) and the EN_ notifications.
#include <algorithm>
#include <optional>
#include <string>

#include "kernel/kernel.h"
#include "user/control_state.h"
#include "user/user.h"

namespace win16::user {
namespace {

constexpr size_t kDefaultLimit = 30000;
constexpr int kMargin = 1;  // pixels between the client edge and the text

struct EditState : ControlInfo {
    HWND hwnd = nullptr;
    HFONT font = nullptr;
    std::string text;
    size_t anchor = 0;  // the selection runs from anchor to caret
    size_t caret = 0;
    size_t limit = kDefaultLimit;
    char passwordChar = 0;
    bool modified = false;
    bool focused = false;
    bool mouseDown = false;
    int scroll = 0;  // pixels of text hidden on the left
};

DWORD EditStyle(const EditState* ed) { return WindowStyle(ed->hwnd); }
size_t SelStart(const EditState* ed) { return std::min(ed->anchor, ed->caret); }
size_t SelEnd(const EditState* ed) { return std::max(ed->anchor, ed->caret); }

// What the control shows: the text, or one mask character a character.
std::string Shown(const EditState* ed) {
    return ed->passwordChar ? std::string(ed->text.size(), ed->passwordChar) : ed->text;
}

// Measures in the control's font.
class Measure {
public:
    explicit Measure(const EditState* ed) : hwnd_(ed->hwnd), hdc_(GetDC(ed->hwnd)) { font_.emplace(hdc_, ed->font); }
    ~Measure() {
        font_.reset();  // the font goes back into the DC before it is released
        ReleaseDC(hwnd_, hdc_);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    int Width(const std::string& s, size_t n) const {
        if (!hdc_ || n == 0) return 0;
        return LOWORD(GetTextExtent(hdc_, s.c_str(), static_cast<int>(std::min(n, s.size()))));
    }
    int Height() const {
        TEXTMETRIC tm{};
        if (hdc_) GetTextMetrics(hdc_, &tm);
        return tm.tmHeight;
    }

private:
    HWND hwnd_;
    HDC hdc_;
    std::optional<FontScope> font_;
};

int FormatWidth(const EditState* ed) {
    RECT rc;
    GetClientRect(ed->hwnd, &rc);
    return std::max(0, rc.right - rc.left - 2 * kMargin);
}

void Notify(EditState* ed, UINT code) { NotifyParent(ed->hwnd, code); }

// The core keeps a window text too (the dump and GetWindowText read it): keep it the same.
void SyncWindowText(EditState* ed) { DefWindowProc(ed->hwnd, WM_SETTEXT, 0, PTR_LPARAM(ed->text.c_str())); }

void ScrollToCaret(EditState* ed) {
    if (!(EditStyle(ed) & ES_AUTOHSCROLL)) {
        ed->scroll = 0;
        return;
    }
    Measure m(ed);
    std::string shown = Shown(ed);
    int x = m.Width(shown, ed->caret);
    int width = FormatWidth(ed);
    if (x < ed->scroll)
        ed->scroll = std::max(0, x - width / 3);
    else if (x > ed->scroll + width - 1)
        ed->scroll = x - width + 1 + width / 3;
    int total = m.Width(shown, shown.size());
    ed->scroll = std::clamp(ed->scroll, 0, std::max(0, total + 1 - width));
}

void Redraw(EditState* ed) { InvalidateRect(ed->hwnd, nullptr, FALSE); }

// After every change of the text, as Windows does: EN_UPDATE before it is shown, EN_CHANGE after.
void TextChanged(EditState* ed) {
    HWND hwnd = ed->hwnd;
    SyncWindowText(ed);
    ScrollToCaret(ed);
    Notify(ed, EN_UPDATE);
    if (!ControlStateOf<EditState>(hwnd)) return;
    Redraw(ed);
    Notify(ed, EN_CHANGE);
}

void Refuse(EditState* ed) {
    MessageBeep(0);
    Notify(ed, EN_MAXTEXT);
}

char ConvertCase(const EditState* ed, char c) {
    DWORD style = EditStyle(ed);
    if (style & ES_UPPERCASE) return kernel::AnsiToUpper(c);
    if (style & ES_LOWERCASE) return kernel::AnsiToLower(c);
    return c;
}

// Replaces the selection with `insert`, within the limit (and the width without ES_AUTOHSCROLL).
// Returns false when nothing of `insert` could be taken.
bool ReplaceSelection(EditState* ed, std::string insert) {
    size_t start = SelStart(ed), end = SelEnd(ed);
    size_t kept = ed->text.size() - (end - start);
    bool cut = false;
    if (kept + insert.size() > ed->limit) {
        insert.resize(ed->limit > kept ? ed->limit - kept : 0);
        cut = true;
    }
    if (!(EditStyle(ed) & ES_AUTOHSCROLL) && !insert.empty()) {
        Measure m(ed);
        int width = FormatWidth(ed);
        while (!insert.empty()) {
            std::string trial = ed->text.substr(0, start) + insert + ed->text.substr(end);
            if (ed->passwordChar) trial.assign(trial.size(), ed->passwordChar);
            if (m.Width(trial, trial.size()) <= width) break;
            insert.pop_back();
            cut = true;
        }
    }
    if (cut && insert.empty() && start == end) return false;
    ed->text = ed->text.substr(0, start) + insert + ed->text.substr(end);
    ed->anchor = ed->caret = start + insert.size();
    ed->modified = true;
    if (cut) Refuse(ed);
    return true;
}

size_t IndexAt(EditState* ed, int x) {
    Measure m(ed);
    std::string shown = Shown(ed);
    int target = x - kMargin + ed->scroll;
    for (size_t i = 0; i < shown.size(); ++i) {
        int a = m.Width(shown, i), b = m.Width(shown, i + 1);
        if (target < (a + b) / 2) return i;
    }
    return shown.size();
}

// ---- Handlers --------------------------------------------------------------------------------

LRESULT Edit_OnNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    EditState* ed = MakeControlState<EditState>(hwnd);
    if (!ed) return FALSE;  // no such window
    ed->font = DefaultControlFont();
    auto* cs = LPARAM_PTR(CREATESTRUCT*, lParam);
    if (cs && (static_cast<DWORD>(cs->style) & ES_PASSWORD)) ed->passwordChar = '*';
    if (cs && cs->lpszName) ed->text = cs->lpszName;
    if (ed->text.size() > ed->limit) ed->text.resize(ed->limit);
    return DefWindowProc(hwnd, WM_NCCREATE, wParam, lParam);
}

LRESULT Edit_OnPaint(EditState* ed) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(ed->hwnd, &ps);
    if (!hdc) {
        EndPaint(ed->hwnd, &ps);
        return 0;
    }
    RECT rc;
    GetClientRect(ed->hwnd, &rc);
    {  // the font goes back into the paint DC before EndPaint releases it
    {
        SysBrush bg(COLOR_WINDOW);
        FillRect(hdc, &rc, bg);
    }
    FontScope font(hdc, ed->font);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    std::string shown = Shown(ed);
    int y = std::max(0, ((rc.bottom - rc.top) - tm.tmHeight) / 2);
    int x0 = kMargin - ed->scroll;
    auto width = [&](size_t n) { return n ? static_cast<int>(LOWORD(GetTextExtent(hdc, shown.c_str(), static_cast<int>(n)))) : 0; };
    SaveDC(hdc);
    IntersectClipRect(hdc, kMargin, 0, rc.right - kMargin, rc.bottom);
    SetBkMode(hdc, TRANSPARENT);
    bool enabled = IsWindowEnabled(ed->hwnd);
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    TextOut(hdc, x0, y, shown.c_str(), static_cast<int>(shown.size()));
    size_t s = SelStart(ed), e = SelEnd(ed);
    bool showSel = s != e && (ed->focused || (EditStyle(ed) & ES_NOHIDESEL));
    if (showSel) {
        RECT sel{static_cast<int16_t>(x0 + width(s)), static_cast<int16_t>(y), static_cast<int16_t>(x0 + width(e)),
                 static_cast<int16_t>(y + tm.tmHeight)};
        SysBrush hl(COLOR_HIGHLIGHT);
        FillRect(hdc, &sel, hl);
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(hdc, sel.left, y, shown.c_str() + s, static_cast<int>(e - s));
    }
    if (ed->focused) {
        // The caret: a one-pixel bar where the next character goes.
        int cx = x0 + width(ed->caret);
        RECT bar{static_cast<int16_t>(cx), static_cast<int16_t>(y), static_cast<int16_t>(cx + 1),
                 static_cast<int16_t>(y + tm.tmHeight)};
        SysBrush ink(COLOR_WINDOWTEXT);
        FillRect(hdc, &bar, ink);
    }
    RestoreDC(hdc, -1);
    }
    EndPaint(ed->hwnd, &ps);
    return 0;
}

LRESULT Edit_OnChar(EditState* ed, WPARAM wParam) {
    auto ch = static_cast<unsigned char>(wParam);
    if (EditStyle(ed) & ES_READONLY) return 0;
    if (ch == VK_BACK) {
        if (SelStart(ed) == SelEnd(ed)) {
            if (ed->caret == 0) return 0;
            ed->anchor = ed->caret - 1;
        }
        ReplaceSelection(ed, "");
        TextChanged(ed);
        return 0;
    }
    if (ch < 0x20) return 0;
    if (!ReplaceSelection(ed, std::string(1, ConvertCase(ed, static_cast<char>(ch))))) {
        Refuse(ed);
        return 0;
    }
    TextChanged(ed);
    return 0;
}

LRESULT Edit_OnKeyDown(EditState* ed, WPARAM vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    size_t len = ed->text.size();
    size_t to = ed->caret;
    switch (vk) {
    case VK_LEFT:
        if (!shift && SelStart(ed) != SelEnd(ed))
            to = SelStart(ed);
        else if (to > 0)
            --to;
        break;
    case VK_RIGHT:
        if (!shift && SelStart(ed) != SelEnd(ed))
            to = SelEnd(ed);
        else if (to < len)
            ++to;
        break;
    case VK_HOME: to = 0; break;
    case VK_END: to = len; break;
    case VK_DELETE:
        if (EditStyle(ed) & ES_READONLY) return 0;
        if (SelStart(ed) == SelEnd(ed)) {
            if (ed->caret >= len) return 0;
            ed->anchor = ed->caret + 1;
        }
        ReplaceSelection(ed, "");
        TextChanged(ed);
        return 0;
    default: return 0;
    }
    ed->caret = to;
    if (!shift) ed->anchor = to;
    ScrollToCaret(ed);
    Redraw(ed);
    return 0;
}

LRESULT Edit_OnSetText(EditState* ed, LPARAM lParam) {
    const char* text = LPARAM_PTR(const char*, lParam);
    ed->text = text ? text : "";
    if (ed->text.size() > ed->limit) ed->text.resize(ed->limit);
    ed->anchor = ed->caret = 0;
    ed->scroll = 0;
    ed->modified = false;
    TextChanged(ed);
    return TRUE;
}

LRESULT Edit_OnGetText(EditState* ed, WPARAM size, LPARAM lParam) {
    char* out = LPARAM_PTR(char*, lParam);
    if (!out || size == 0) return 0;
    size_t n = std::min<size_t>(ed->text.size(), size - 1u);
    std::copy_n(ed->text.data(), n, out);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT Edit_OnGetSel(EditState* ed) { return MAKELONG(SelStart(ed), SelEnd(ed)); }

// Windows 3.1 packing: lParam = MAKELONG(start, end); end -1 runs to the end of the text and
// start -1 takes the selection away.
LRESULT Edit_OnSetSel(EditState* ed, LPARAM lParam) {
    WORD start = LOWORD(lParam), end = HIWORD(lParam);
    size_t len = ed->text.size();
    if (start == 0xFFFF) {
        ed->anchor = ed->caret;
    } else {
        ed->anchor = std::min<size_t>(start, len);
        ed->caret = end == 0xFFFF ? len : std::min<size_t>(end, len);
    }
    ScrollToCaret(ed);
    Redraw(ed);
    return 0;
}

LRESULT Edit_OnReplaceSel(EditState* ed, LPARAM lParam) {
    const char* text = LPARAM_PTR(const char*, lParam);
    std::string insert = text ? text : "";
    for (char& c : insert) c = ConvertCase(ed, c);
    if (ReplaceSelection(ed, insert)) TextChanged(ed);
    return 0;
}

LRESULT Edit_OnLimitText(EditState* ed, WPARAM limit) {
    ed->limit = limit ? limit : kDefaultLimit;
    return 0;
}

LRESULT Edit_OnSetPasswordChar(EditState* ed, WPARAM ch) {
    ed->passwordChar = static_cast<char>(ch);
    ScrollToCaret(ed);
    Redraw(ed);
    return 0;
}

LRESULT Edit_OnSetFocus(EditState* ed) {
    ed->focused = true;
    Redraw(ed);
    Notify(ed, EN_SETFOCUS);
    return 0;
}

LRESULT Edit_OnKillFocus(EditState* ed) {
    ed->focused = false;
    if (ed->mouseDown) {
        ed->mouseDown = false;
        if (GetCapture() == ed->hwnd) ReleaseCapture();
    }
    Redraw(ed);
    Notify(ed, EN_KILLFOCUS);
    return 0;
}

LRESULT Edit_OnLButtonDown(EditState* ed, LPARAM lParam) {
    HWND hwnd = ed->hwnd;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    ed = ControlStateOf<EditState>(hwnd);
    if (!ed) return 0;
    size_t at = IndexAt(ed, static_cast<int16_t>(LOWORD(lParam)));
    ed->caret = at;
    if (GetKeyState(VK_SHIFT) >= 0) ed->anchor = at;
    ed->mouseDown = true;
    SetCapture(hwnd);
    ScrollToCaret(ed);
    Redraw(ed);
    return 0;
}

LRESULT Edit_OnMouseMove(EditState* ed, LPARAM lParam) {
    if (!ed->mouseDown) return 0;
    size_t at = IndexAt(ed, static_cast<int16_t>(LOWORD(lParam)));
    if (at != ed->caret) {
        ed->caret = at;
        ScrollToCaret(ed);
        Redraw(ed);
    }
    return 0;
}

LRESULT Edit_OnLButtonUp(EditState* ed) {
    if (!ed->mouseDown) return 0;
    ed->mouseDown = false;
    if (GetCapture() == ed->hwnd) ReleaseCapture();
    return 0;
}

LRESULT Edit_OnSetFont(EditState* ed, WPARAM wParam, LPARAM lParam) {
    ed->font = FontFromWParam(wParam);
    ScrollToCaret(ed);
    if (LOWORD(lParam)) Redraw(ed);
    return 0;
}

LRESULT Edit_OnEnable(EditState* ed) {
    Redraw(ed);
    return 0;
}

LRESULT CALLBACK EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) return Edit_OnNcCreate(hwnd, wParam, lParam);
    EditState* ed = ControlStateOf<EditState>(hwnd);
    if (!ed) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT: return Edit_OnPaint(ed);
    case WM_ERASEBKGND: return 1;
    case WM_CHAR: return Edit_OnChar(ed, wParam);
    case WM_KEYDOWN: return Edit_OnKeyDown(ed, wParam);
    case WM_SETTEXT: return Edit_OnSetText(ed, lParam);
    case WM_GETTEXT: return Edit_OnGetText(ed, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(ed->text.size());
    case WM_SETFOCUS: return Edit_OnSetFocus(ed);
    case WM_KILLFOCUS: return Edit_OnKillFocus(ed);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return Edit_OnLButtonDown(ed, lParam);
    case WM_MOUSEMOVE: return Edit_OnMouseMove(ed, lParam);
    case WM_LBUTTONUP: return Edit_OnLButtonUp(ed);
    case WM_SETFONT: return Edit_OnSetFont(ed, wParam, lParam);
    case WM_GETFONT: return FontResult(ed->font);
    case WM_ENABLE: return Edit_OnEnable(ed);
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case EM_GETSEL: return Edit_OnGetSel(ed);
    case EM_SETSEL: return Edit_OnSetSel(ed, lParam);
    case EM_REPLACESEL: return Edit_OnReplaceSel(ed, lParam);
    case EM_LIMITTEXT: return Edit_OnLimitText(ed, wParam);
    case EM_GETMODIFY: return ed->modified ? TRUE : FALSE;
    case EM_SETMODIFY: return (ed->modified = wParam != 0), 0;
    case EM_SETPASSWORDCHAR: return Edit_OnSetPasswordChar(ed, wParam);
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(ed->passwordChar);
    case EM_GETLINECOUNT: return 1;
    case EM_LINELENGTH: return static_cast<LRESULT>(ed->text.size());
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterEditClass() {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = EditWndProc;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = "Edit";
    RegisterClass(&wc);
}

}  // namespace win16::user
