// The dialog's keyboard interface: IsDialogMessage and what it needs to follow one key, the
// mnemonics, the tab and group order (GetNextDlgTabItem, GetNextDlgGroupItem) and the focus move
// that keeps the default button's look in step.
#include <algorithm>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "user/control_state.h"
#include "user/dialog_state.h"
#include "user/user.h"

namespace win16::user {
namespace {

bool IsPushButton(HWND hwnd) {
    return (DialogCode(hwnd) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

void SendCommand(HWND dlg, int id, HWND control) {
    SendMessage(dlg, WM_COMMAND, GET_WM_COMMAND_MPS(id, control, BN_CLICKED));
}

// Enter and Esc: the button's command, or a beep when the button is there but disabled.
void PressButton(HWND dlg, int id) {
    HWND button = GetDlgItem(dlg, id);
    if (button && !IsWindowEnabled(button))
        MessageBeep(0);
    else
        SendCommand(dlg, id, button);
}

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
        LRESULT code = DialogCode(c);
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
    LRESULT code = DialogCode(c);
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
    LRESULT code = DialogCode(focus, msg);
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
            if ((DialogCode(target) & DLGC_RADIOBUTTON) &&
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
        PressButton(dlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
        return true;
    }
    case VK_ESCAPE:
        PressButton(dlg, IDCANCEL);
        return true;
    default:
        return false;
    }
}

bool IsDlg_OnChar(HWND dlg, MSG* msg, bool alt) {
    HWND focus = msg->hwnd;
    LRESULT code = DialogCode(focus, msg);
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

void DialogSetFocus(HWND dlg, HWND control) {
    if (!control || !IsWindow(control)) return;
    HWND oldFocus = DialogChildOf(dlg, GetFocus());
    HWND defButton = GetDlgItem(dlg, DefaultButtonId(dlg));
    bool toPush = IsPushButton(control);
    // The default-button look follows the focus over push buttons, and returns to the dialog's
    // default button when the focus leaves them.
    if (oldFocus && oldFocus != control && oldFocus != defButton && IsPushButton(oldFocus))
        SendMessage(oldFocus, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (toPush) {
        if (defButton && defButton != control && IsPushButton(defButton))
            SendMessage(defButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        SendMessage(control, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    } else if (defButton && IsPushButton(defButton)) {
        SendMessage(defButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
    SetFocus(control);
    if (DialogCode(control) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    if (DialogState* state = FindDialog(dlg)) state->focusSaved = control;
}

}  // namespace win16::user

using namespace win16::user;

extern "C" {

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

HWND WINAPI GetNextDlgTabItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious) {
    std::vector<HWND> order = DialogControls(hwndDlg);
    if (order.empty()) return nullptr;
    int n = static_cast<int>(order.size());
    HWND from = DialogChildOf(hwndDlg, hwndCtrl);
    auto it = std::find(order.begin(), order.end(), from);
    int start = it == order.end() ? (fPrevious ? 0 : n - 1) : static_cast<int>(it - order.begin());
    for (int step = 1; step <= n; ++step) {
        int i = ((start + (fPrevious ? -step : step)) % n + n) % n;
        HWND c = order[static_cast<size_t>(i)];
        if ((WindowStyle(c) & WS_TABSTOP) && ControlUsable(c)) return c;
    }
    return from;
}

HWND WINAPI GetNextDlgGroupItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious) {
    std::vector<HWND> order = DialogControls(hwndDlg);
    HWND from = DialogChildOf(hwndDlg, hwndCtrl);
    auto it = std::find(order.begin(), order.end(), from);
    if (it == order.end()) return order.empty() ? nullptr : order.front();
    int n = static_cast<int>(order.size());
    int at = static_cast<int>(it - order.begin());
    // The group: from the nearest WS_GROUP control at or before `at` up to the next one.
    int first = at;
    while (first > 0 && !(WindowStyle(order[static_cast<size_t>(first)]) & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < n && !(WindowStyle(order[static_cast<size_t>(last + 1)]) & WS_GROUP)) ++last;
    int size = last - first + 1;
    for (int step = 1; step < size; ++step) {
        int offset = ((at - first + (fPrevious ? -step : step)) % size + size) % size;
        HWND c = order[static_cast<size_t>(first + offset)];
        if (ControlUsable(c)) return c;
    }
    return from;
}

}  // extern "C"
