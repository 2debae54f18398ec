// The dialog manager, second piece: the default dialog procedure (the user's dialog procedure
// first, then focus save and restore, the default button, WM_NEXTDLGCTL, WM_CLOSE as IDCANCEL)
// and IsDialogMessage, the dialog's keyboard interface.
#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include "user/control_state.h"
#include "user/dialog_internal.h"
#include "user/user_internal.h"

namespace win16::user {
namespace {

// Messages whose BOOL result is the answer itself, not a "handled" flag.
bool ResultIsValue(UINT msg) {
    switch (msg) {
    case WM_INITDIALOG:
    case WM_CTLCOLOR:
    case 0x0039:  // WM_COMPAREITEM
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0037:  // WM_QUERYDRAGICON
        return true;
    default:
        return false;
    }
}

LRESULT DlgCode(HWND control, MSG* msg) {
    return control ? SendMessage(control, WM_GETDLGCODE, 0, PTR_LPARAM(msg)) : 0;
}

HWND Child(HWND dlg, int id) { return GetDlgItem(dlg, id); }

void SendCommand(HWND dlg, int id, HWND control) {
    SendMessage(dlg, WM_COMMAND, GET_WM_COMMAND_MPS(id, control, BN_CLICKED));
}

// ---- Default handling, one handler a message ------------------------------------------------------

LRESULT DefDlg_OnActivate(HWND hwnd, DialogState* dlg, WPARAM state) {
    if (!dlg) return 0;
    if (state == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus)) dlg->focusSaved = DialogChildOf(hwnd, focus);
        return 0;
    }
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd, focus)) return 0;
    HWND saved = dlg->focusSaved;
    if (saved && IsWindow(saved) && IsChild(hwnd, saved) && ControlUsable(saved))
        SetFocus(saved);
    else if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE))
        DialogSetFocus(hwnd, first);
    return 0;
}

LRESULT DefDlg_OnSetFocus(HWND hwnd, DialogState* dlg) {
    if (!dlg) return 0;
    HWND saved = dlg->focusSaved;
    if (saved && IsWindow(saved) && IsChild(hwnd, saved) && ControlUsable(saved))
        SetFocus(saved);
    else if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE))
        DialogSetFocus(hwnd, first);
    return 0;
}

LRESULT DefDlg_OnClose(HWND hwnd) {
    HWND cancel = Child(hwnd, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
    }
    PostMessage(hwnd, WM_COMMAND, GET_WM_COMMAND_MPS(IDCANCEL, cancel, BN_CLICKED));
    return 0;
}

LRESULT DefDlg_OnNextDlgCtl(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    HWND target;
    if (LOWORD(lParam))
        target = WORD_HANDLE(HWND, wParam);
    else
        target = GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
    if (target && IsWindow(target) && IsChild(hwnd, target)) DialogSetFocus(hwnd, target);
    return 0;
}

LRESULT DefDlg_OnSetDefId(HWND hwnd, DialogState* dlg, WPARAM id) {
    if (!dlg) return FALSE;
    HWND old = Child(hwnd, DefaultButtonId(hwnd));
    HWND now = Child(hwnd, id);
    dlg->defId = static_cast<WORD>(id);
    dlg->hasDefId = true;
    if (old && old != now && (DlgCode(old, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (now && (DlgCode(now, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    return TRUE;
}

LRESULT DefDlg_OnGetDefId(HWND hwnd) {
    WORD id = DefaultButtonId(hwnd);
    return id ? MAKELONG(id, DC_HASDEFID) : 0;
}

LRESULT DefDlg_OnEraseBkgnd(HWND hwnd, HDC hdc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    SysBrush brush(COLOR_WINDOW);
    FillRect(hdc, &rc, brush);
    return 1;
}

LRESULT DefDlg_OnSetFont(DialogState* dlg, WPARAM wParam) {
    if (dlg) dlg->font = FontFromWParam(wParam);
    return 0;
}

LRESULT DefDlg_OnGetFont(DialogState* dlg) { return dlg ? FontResult(dlg->font) : 0; }

LRESULT DefDlg_OnNcDestroy(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    LRESULT r = DefWindowProc(hwnd, WM_NCDESTROY, wParam, lParam);
    ForgetSystemMenu(hwnd);
    ReleaseDialog(hwnd);
    return r;
}

LRESULT DefDlg_Default(HWND hwnd, DialogState* dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ACTIVATE: return DefDlg_OnActivate(hwnd, dlg, wParam);
    case WM_SETFOCUS: return DefDlg_OnSetFocus(hwnd, dlg);
    case WM_CLOSE: return DefDlg_OnClose(hwnd);
    case WM_NEXTDLGCTL: return DefDlg_OnNextDlgCtl(hwnd, wParam, lParam);
    case DM_SETDEFID: return DefDlg_OnSetDefId(hwnd, dlg, wParam);
    case DM_GETDEFID: return DefDlg_OnGetDefId(hwnd);
    case WM_ERASEBKGND: return DefDlg_OnEraseBkgnd(hwnd, GET_WM_ERASEBKGND_HDC(wParam, lParam));
    case WM_SETFONT: return DefDlg_OnSetFont(dlg, wParam);
    case WM_GETFONT: return DefDlg_OnGetFont(dlg);
    case WM_NCDESTROY: return DefDlg_OnNcDestroy(hwnd, wParam, lParam);
    case WM_INITDIALOG: return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ---- The keyboard interface ------------------------------------------------------------------------

// The control that answers a mnemonic, searched from the one after the focus, wrapping.
HWND FindMnemonic(HWND dlg, HWND focus, char letter) {
    std::vector<HWND> order = DialogControls(dlg);
    size_t n = order.size();
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
        if (order[i] == focus) start = i + 1;
    for (size_t k = 0; k < n; ++k) {
        HWND c = order[(start + k) % n];
        if (!ControlUsable(c)) continue;
        LRESULT code = DlgCode(c, nullptr);
        if (!(code & (DLGC_STATIC | DLGC_BUTTON))) continue;
        DWORD style = WindowStyle(c);
        if ((code & DLGC_STATIC) && !(code & DLGC_BUTTON)) {
            char cls[16] = {};
            GetClassName(c, cls, sizeof cls);
            bool isStatic = kernel::AnsiCompareNoCase(cls, "Static") == 0;
            if (isStatic && ((style & SS_NOPREFIX) || (style & 0x1F) == SS_ICON)) continue;
        }
        if (MnemonicOf(WindowText(c)) == letter) return c;
    }
    return nullptr;
}

// A mnemonic chose `c`: a push button is clicked where it is, a check box or radio button gets
// the focus and is clicked, a label hands the focus to the next control that takes it.
void ActivateMnemonic(HWND dlg, HWND c) {
    LRESULT code = DlgCode(c, nullptr);
    if (code & DLGC_BUTTON) {
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) DialogSetFocus(dlg, c);
        SendMessage(c, BM_CLICK_INTERNAL, 0, 0);
        return;
    }
    std::vector<HWND> order = DialogControls(dlg);
    bool after = false;
    for (HWND next : order) {
        if (after && (WindowStyle(next) & WS_TABSTOP) && ControlUsable(next)) {
            DialogSetFocus(dlg, next);
            return;
        }
        if (next == c) after = true;
    }
}

bool IsDlg_OnKeyDown(HWND dlg, MSG* msg) {
    HWND focus = msg->hwnd;
    LRESULT code = DlgCode(focus, msg);
    if (code & DLGC_WANTALLKEYS) return false;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg->wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        SendMessage(dlg, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS) return false;
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND target = GetNextDlgGroupItem(dlg, focus, back);
        if (target && target != DialogChildOf(dlg, focus)) {
            DialogSetFocus(dlg, target);
            if ((DlgCode(target, nullptr) & DLGC_RADIOBUTTON) &&
                (WindowStyle(target) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(target, BM_CLICK_INTERNAL, 0, 0);
        }
        return true;
    }
    case VK_RETURN: {
        HWND control = DialogChildOf(dlg, focus);
        if (control && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(control)) {
            SendCommand(dlg, GetWindowWord(control, GWW_ID), control);
            return true;
        }
        LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
        int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        HWND button = Child(dlg, id);
        if (button && !IsWindowEnabled(button)) {
            MessageBeep(0);
            return true;
        }
        SendCommand(dlg, id, button);
        return true;
    }
    case VK_ESCAPE: {
        HWND cancel = Child(dlg, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return true;
        }
        SendCommand(dlg, IDCANCEL, cancel);
        return true;
    }
    default:
        return false;
    }
}

bool IsDlg_OnChar(HWND dlg, MSG* msg, bool alt) {
    HWND focus = msg->hwnd;
    LRESULT code = DlgCode(focus, msg);
    char ch = static_cast<char>(msg->wParam);
    if (!alt) {
        if (code & DLGC_WANTALLKEYS) return false;
        // The characters of the keys the dialog manager took (Tab, Enter, Esc) go nowhere.
        if (ch == '\t') return !(code & DLGC_WANTTAB);
        if (ch == '\r' || ch == 0x1B) return true;
        if (code & DLGC_WANTCHARS) return false;
    }
    if (static_cast<unsigned char>(ch) <= ' ') return false;
    HWND c = FindMnemonic(dlg, DialogChildOf(dlg, focus), kernel::AnsiToUpper(ch));
    if (!c) return false;
    ActivateMnemonic(dlg, c);
    return true;
}

}  // namespace

char MnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return kernel::AnsiToUpper(text[i + 1]);
    }
    return 0;
}

}  // namespace win16::user

using namespace win16::user;

extern "C" {

LRESULT WINAPI DefDlgProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    DialogState* dlg = FindDialog(hwndDlg);
    if (!dlg && uMsg == WM_NCCREATE) dlg = BindPendingDialog(hwndDlg);
    if (dlg && dlg->proc) {
        DLGPROC proc = dlg->proc;
        SetWindowLong(hwndDlg, DWL_MSGRESULT, 0);
        BOOL handled = proc(hwndDlg, uMsg, wParam, lParam);
        if (!IsWindow(hwndDlg)) return ResultIsValue(uMsg) ? handled : 0;
        if (handled) {
            // Handled: the procedure's value itself for the messages that answer with it, else
            // what it left in DWL_MSGRESULT (so TRUE for WM_NCACTIVATE(FALSE) answers 0, a veto).
            if (ResultIsValue(uMsg)) return handled;
            LRESULT result = GetWindowLong(hwndDlg, DWL_MSGRESULT);
            if (uMsg == WM_NCDESTROY) DefDlg_Default(hwndDlg, FindDialog(hwndDlg), uMsg, wParam, lParam);
            return result;
        }
        dlg = FindDialog(hwndDlg);
    }
    return DefDlg_Default(hwndDlg, dlg, uMsg, wParam, lParam);
}

BOOL WINAPI IsDialogMessage(HWND hwndDlg, MSG FAR* lpmsg) {
    if (!lpmsg || !hwndDlg || !IsWindow(hwndDlg)) return FALSE;
    if (lpmsg->hwnd != hwndDlg && !IsChild(hwndDlg, lpmsg->hwnd)) return FALSE;
    bool handled = false;
    switch (lpmsg->message) {
    case WM_KEYDOWN: handled = IsDlg_OnKeyDown(hwndDlg, lpmsg); break;
    case WM_CHAR: handled = IsDlg_OnChar(hwndDlg, lpmsg, false); break;
    case WM_SYSCHAR: handled = IsDlg_OnChar(hwndDlg, lpmsg, true); break;
    default: break;
    }
    if (!handled) {
        TranslateMessage(lpmsg);
        DispatchMessage(lpmsg);
    }
    return TRUE;
}

}  // extern "C"
