// The default dialog procedure: the user's dialog procedure first, then focus save and restore,
// the default button, WM_NEXTDLGCTL and WM_CLOSE as IDCANCEL. The keyboard interface is in
// dialog_keyboard.cpp.
#include "kernel/kernel.h"
#include "user/control_state.h"
#include "user/dialog_state.h"
#include "user/user.h"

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

// The control that had the focus when the dialog was left gets it back; failing that, the first
// control in the tab order.
void RestoreDialogFocus(HWND hwnd, const DialogState& dlg) {
    HWND saved = dlg.focusSaved;
    if (saved && IsWindow(saved) && IsChild(hwnd, saved) && ControlUsable(saved))
        SetFocus(saved);
    else if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE))
        DialogSetFocus(hwnd, first);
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
    RestoreDialogFocus(hwnd, *dlg);
    return 0;
}

LRESULT DefDlg_OnSetFocus(HWND hwnd, DialogState* dlg) {
    if (!dlg) return 0;
    RestoreDialogFocus(hwnd, *dlg);
    return 0;
}

LRESULT DefDlg_OnClose(HWND hwnd) {
    HWND cancel = GetDlgItem(hwnd, IDCANCEL);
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
    HWND old = GetDlgItem(hwnd, DefaultButtonId(hwnd));
    HWND now = GetDlgItem(hwnd, id);
    dlg->defId = static_cast<WORD>(id);
    dlg->hasDefId = true;
    if (old && old != now && (DialogCode(old) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (now && (DialogCode(now) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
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

}  // namespace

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

}  // extern "C"
