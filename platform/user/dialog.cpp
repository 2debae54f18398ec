// The dialog manager: dialog units, the dialog window and its controls made from a template, the
// modal loop until EndDialog, and the Get/SetDlgItem family. Templates are read in
// dialog_template.cpp, keys handled in dialog_keyboard.cpp, DefDlgProc is in defdlg.cpp.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "user/control_state.h"
#include "user/dialog_state.h"
#include "user/dialog_template.h"
#include "user/user.h"

namespace win16::user {
namespace {

// ---- Dialog units ------------------------------------------------------------------------------

int MulDivRound(int a, int b, int c) {
    long long p = static_cast<long long>(a) * b;
    long long half = c / 2;
    return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}

void BaseUnitsOf(HFONT font, int& baseX, int& baseY) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HDC hdc = GetDC(nullptr);
    baseX = 8;
    baseY = 16;
    if (!hdc) return;
    {
        FontScope scope(hdc, font);
        DWORD extent = GetTextExtent(hdc, kAlphabet, 52);
        TEXTMETRIC tm{};
        if (LOWORD(extent) > 0) baseX = (LOWORD(extent) + 26) / 52;
        if (GetTextMetrics(hdc, &tm) && tm.tmHeight > 0) baseY = tm.tmHeight;
    }
    ReleaseDC(nullptr, hdc);
}

// ---- The dialogs alive ----------------------------------------------------------------------

struct DialogManager {
    std::unique_ptr<DialogState> pending;  // bound to the window at its WM_NCCREATE
};

DialogManager& Manager() {
    static DialogManager manager;
    return manager;
}

HWND TopLevelOwner(HWND owner) {
    while (owner && (WindowStyle(owner) & WS_CHILD)) owner = GetParent(owner);
    return owner;
}

HWND CreateFromTemplate(HINSTANCE hinst, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM lParam) {
    auto state = std::make_unique<DialogState>();
    state->proc = proc;
    state->idleMessages = (t.style & DS_NOIDLEMSG) == 0;
    HFONT font = nullptr;
    if (t.hasFont) {
        int height = -MulDivRound(t.pointSize, 96, 72);
        font = CreateFont(height, 0, 0, 0, t.weight ? t.weight : FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                          t.face.c_str());
        state->ownedFont = font;
    }
    if (!font) font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    state->font = font;
    BaseUnitsOf(font, state->baseX, state->baseY);
    int bx = state->baseX, by = state->baseY;

    POINT origin{static_cast<int16_t>(MulDivRound(t.x, bx, 4)), static_cast<int16_t>(MulDivRound(t.y, by, 8))};
    if (owner && !(t.style & DS_ABSALIGN)) ClientToScreen(owner, &origin);
    RECT client{origin.x, origin.y, static_cast<int16_t>(origin.x + MulDivRound(t.cx, bx, 4)),
                static_cast<int16_t>(origin.y + MulDivRound(t.cy, by, 8))};
    DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    HWND hwnd = CreateDialogWindow(std::move(state), t.className.empty() ? nullptr : t.className.c_str(),
                                   t.title.c_str(), t.style, exStyle, client, owner, hinst);
    if (!hwnd) return nullptr;
    DialogState* dlg = FindDialog(hwnd);
    if (t.hasFont) SendMessage(hwnd, WM_SETFONT, HANDLE_WPARAM(font), 0);

    for (const ItemTemplate& item : t.items) {
        DWORD style = (item.style | WS_CHILD) & ~WS_POPUP;
        HWND control = CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.title.c_str(),
                                      style, MulDivRound(item.x, bx, 4), MulDivRound(item.y, by, 8),
                                      MulDivRound(item.cx, bx, 4), MulDivRound(item.cy, by, 8), hwnd,
                                      WORD_HANDLE(HMENU, item.id), hinst,
                                      item.data.empty() ? nullptr : const_cast<uint8_t*>(item.data.data()));
        dlg = FindDialog(hwnd);
        if (!control || !dlg) {
            if (IsWindow(hwnd)) DestroyWindow(hwnd);
            return nullptr;
        }
        AddDialogControl(*dlg, control);
        if (!dlg->hasDefId && kernel::AnsiCompareNoCase(item.className.c_str(), "Button") == 0 &&
            (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            dlg->defId = item.id;
            dlg->hasDefId = true;
        }
    }
    if (!InitDialog(hwnd, lParam, (t.style & WS_VISIBLE) != 0)) return nullptr;
    return hwnd;
}

// Windows 3.1 templates live in a segment: no template is longer than 64 KB.
constexpr size_t kIndirectTemplateBound = 0x10000;

int RunTemplate(HINSTANCE hinst, const std::optional<DialogTemplate>& t, HWND owner, DLGPROC proc, LPARAM lParam) {
    if (!t) return -1;
    owner = TopLevelOwner(owner);
    HWND hwnd = CreateFromTemplate(hinst, *t, owner, proc, lParam);
    if (!hwnd) return -1;
    return RunModalLoop(hwnd, owner, MSGF_DIALOGBOX);
}

}  // namespace

// ---- Internal interface ----------------------------------------------------------------------

DialogState* FindDialog(HWND hwnd) { return ControlStateOf<DialogState>(hwnd); }

DialogState* BindPendingDialog(HWND hwnd) {
    auto& m = Manager();
    if (!m.pending || !hwnd) return nullptr;
    m.pending->hwnd = hwnd;
    DialogState* state = m.pending.get();
    return SetControlInfo(hwnd, std::move(m.pending)) ? state : nullptr;
}

void ReleaseDialog(HWND hwnd) {
    DialogState* state = FindDialog(hwnd);
    if (!state) return;
    HFONT font = state->ownedFont;
    SetControlInfo(hwnd, nullptr);
    if (font) DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

HWND CreateDialogWindow(std::unique_ptr<DialogState> state, LPCSTR className, LPCSTR caption, DWORD style,
                        DWORD exStyle, const RECT& client, HWND owner, HINSTANCE hinst) {
    HFONT ownedFont = state->ownedFont;
    Manager().pending = std::move(state);
    int width = client.right - client.left, height = client.bottom - client.top;
    HWND hwnd = CreateWindowEx(exStyle, className ? className : "#32770", caption ? caption : "",
                               style & ~WS_VISIBLE, client.left, client.top, width, height, owner, nullptr, hinst,
                               nullptr);
    if (Manager().pending) {
        // The window never reached WM_NCCREATE of DefDlgProc (no window, or a class of its own
        // that does not pass its messages on).
        Manager().pending.reset();
        if (ownedFont) DeleteObject(reinterpret_cast<HGDIOBJ>(ownedFont));
        if (hwnd) DestroyWindow(hwnd);
        return nullptr;
    }
    if (!hwnd) return nullptr;
    if (!FindDialog(hwnd)) return nullptr;
    // The client area is what the template gives; the frame the window's style carries is added
    // around it, as the window shows it. Then the dialog is kept on the screen.
    RECT wr, cr;
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    int frameW = (wr.right - wr.left) - (cr.right - cr.left);
    int frameH = (wr.bottom - wr.top) - (cr.bottom - cr.top);
    int w = width + frameW, h = height + frameH;
    int x = client.left, y = client.top;
    if (!(style & WS_CHILD)) {
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        if (x + w > sw) x = sw - w;
        if (y + h > sh) y = sh - h;
        x = std::max(x, 0);
        y = std::max(y, 0);
    }
    MoveWindow(hwnd, x, y, w, h, FALSE);
    return hwnd;
}

void AddDialogControl(DialogState& dlg, HWND control) {
    dlg.controls.push_back(control);
    SendMessage(control, WM_SETFONT, HANDLE_WPARAM(dlg.font), 0);
}

bool InitDialog(HWND hwnd, LPARAM lParam, bool visible) {
    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    LRESULT takeFocus = SendMessage(hwnd, WM_INITDIALOG, HANDLE_WPARAM(first), lParam);
    DialogState* dlg = FindDialog(hwnd);
    if (!dlg || !IsWindow(hwnd)) return false;
    if (takeFocus && !dlg->ended) {
        first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (first) DialogSetFocus(hwnd, first);
    }
    dlg = FindDialog(hwnd);
    if (!dlg) return false;
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd, focus)) dlg->focusSaved = DialogChildOf(hwnd, focus);
    if (visible && !dlg->ended) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
    }
    return IsWindow(hwnd);
}

int RunModalLoop(HWND hwnd, HWND owner, int msgf) {
    bool ownerDisabled = false;
    if (owner && IsWindow(owner) && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        ownerDisabled = true;
    }
    bool shown = IsWindowVisible(hwnd);
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        DialogState* dlg = FindDialog(hwnd);
        if (!dlg || dlg->ended || !IsWindow(hwnd)) break;
        MSG msg{};
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!shown) {
                // A modal dialog shows itself once its first messages are handled.
                shown = true;
                ShowWindow(hwnd, SW_SHOWNORMAL);
                UpdateWindow(hwnd);
                continue;
            }
            if (dlg->idleMessages && owner && IsWindow(owner))
                SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, MAKELPARAM(HANDLE_WORD(hwnd), 0));
            dlg = FindDialog(hwnd);
            if (!dlg || dlg->ended) break;
            if (!GetMessage(&msg, nullptr, 0, 0)) {
                quit = true;
                quitCode = msg.wParam;
                break;
            }
        } else if (msg.message == WM_QUIT) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (CallMsgFilter(&msg, msgf)) continue;
        if (!IsWindow(hwnd) || !IsDialogMessage(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    DialogState* dlg = FindDialog(hwnd);
    int result = dlg && dlg->ended ? dlg->result : 0;
    bool wasActive = GetActiveWindow() == hwnd;
    if (ownerDisabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (owner && IsWindow(owner) && IsWindowVisible(owner) && (wasActive || !GetActiveWindow()))
        if (GetActiveWindow() != owner) SetActiveWindow(owner);
    if (quit) PostQuitMessage(quitCode);
    return result;
}

HWND DialogChildOf(HWND dlg, HWND hwnd) {
    while (hwnd && GetParent(hwnd) != dlg) {
        HWND parent = GetParent(hwnd);
        if (!parent || !(WindowStyle(hwnd) & WS_CHILD)) return nullptr;
        hwnd = parent;
    }
    return hwnd;
}

std::vector<HWND> DialogControls(HWND dlg) {
    std::vector<HWND> order;
    if (DialogState* state = FindDialog(dlg))
        for (HWND c : state->controls)
            if (IsWindow(c) && GetParent(c) == dlg) order.push_back(c);
    for (HWND child = GetWindow(dlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (std::find(order.begin(), order.end(), child) == order.end()) order.push_back(child);
    return order;
}

WORD DefaultButtonId(HWND dlg) {
    DialogState* state = FindDialog(dlg);
    if (state && state->hasDefId) return state->defId;
    for (HWND c : DialogControls(dlg))
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return GetWindowWord(c, GWW_ID);
    return 0;
}

// The dialog class: DefDlgProc is its window procedure.
void RegisterDialogClass() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefDlgProc;
    wc.cbWndExtra = 30;  // DWL_MSGRESULT, DWL_DLGPROC, DWL_USER and the rest Windows keeps there
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32770";
    RegisterClass(&wc);
}

int DialogBoxTemplate(HINSTANCE hinst, const uint8_t* data, size_t size, HWND owner, DLGPROC proc, LPARAM lParam) {
    return RunTemplate(hinst, ParseTemplate(data, size), owner, proc, lParam);
}

}  // namespace win16::user

using namespace win16::user;

// ---- The public calls ----------------------------------------------------------------------------

extern "C" {

int WINAPI DialogBox(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc) {
    return DialogBoxParam(hinst, lpszDlgTemp, hwndOwner, dlgprc, 0);
}

int WINAPI DialogBoxParam(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc, LPARAM lParamInit) {
    return RunTemplate(hinst, LoadTemplate(hinst, lpszDlgTemp), hwndOwner, dlgprc, lParamInit);
}

int WINAPI DialogBoxIndirectParam(HINSTANCE hinst, const void FAR* lpTemplate, HWND hwndOwner, DLGPROC dlgprc,
                                  LPARAM lParamInit) {
    return DialogBoxTemplate(hinst, static_cast<const uint8_t*>(lpTemplate), kIndirectTemplateBound, hwndOwner,
                             dlgprc, lParamInit);
}

int WINAPI DialogBoxIndirect(HINSTANCE hinst, const void FAR* lpTemplate, HWND hwndOwner, DLGPROC dlgprc) {
    return DialogBoxIndirectParam(hinst, lpTemplate, hwndOwner, dlgprc, 0);
}

HWND WINAPI CreateDialog(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc) {
    return CreateDialogParam(hinst, lpszDlgTemp, hwndOwner, dlgprc, 0);
}

HWND WINAPI CreateDialogParam(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc,
                              LPARAM lParamInit) {
    auto t = LoadTemplate(hinst, lpszDlgTemp);
    return t ? CreateFromTemplate(hinst, *t, TopLevelOwner(hwndOwner), dlgprc, lParamInit) : nullptr;
}

HWND WINAPI CreateDialogIndirectParam(HINSTANCE hinst, const void FAR* lpTemplate, HWND hwndOwner, DLGPROC dlgprc,
                                      LPARAM lParamInit) {
    auto t = ParseTemplate(static_cast<const uint8_t*>(lpTemplate), kIndirectTemplateBound);
    return t ? CreateFromTemplate(hinst, *t, TopLevelOwner(hwndOwner), dlgprc, lParamInit) : nullptr;
}

HWND WINAPI CreateDialogIndirect(HINSTANCE hinst, const void FAR* lpTemplate, HWND hwndOwner, DLGPROC dlgprc) {
    return CreateDialogIndirectParam(hinst, lpTemplate, hwndOwner, dlgprc, 0);
}

void WINAPI EndDialog(HWND hwndDlg, int nResult) {
    if (DialogState* dlg = FindDialog(hwndDlg)) {
        dlg->ended = true;
        dlg->result = nResult;
    }
}

void WINAPI MapDialogRect(HWND hwndDlg, RECT FAR* lprc) {
    DialogState* dlg = FindDialog(hwndDlg);
    if (!dlg || !lprc) return;
    lprc->left = static_cast<int16_t>(MulDivRound(lprc->left, dlg->baseX, 4));
    lprc->right = static_cast<int16_t>(MulDivRound(lprc->right, dlg->baseX, 4));
    lprc->top = static_cast<int16_t>(MulDivRound(lprc->top, dlg->baseY, 8));
    lprc->bottom = static_cast<int16_t>(MulDivRound(lprc->bottom, dlg->baseY, 8));
}

DWORD WINAPI GetDialogBaseUnits(void) {
    int x, y;
    BaseUnitsOf(reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT)), x, y);
    return static_cast<DWORD>(MAKELONG(x, y));
}

HWND WINAPI GetDlgItem(HWND hwndDlg, int idControl) {
    if (!hwndDlg) return nullptr;
    for (HWND child = GetWindow(hwndDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowWord(child, GWW_ID) == static_cast<WORD>(idControl)) return child;
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd) { return hwnd && IsWindow(hwnd) ? GetWindowWord(hwnd, GWW_ID) : 0; }

void WINAPI SetDlgItemText(HWND hwndDlg, int idControl, LPCSTR lpsz) {
    if (HWND c = GetDlgItem(hwndDlg, idControl)) SendMessage(c, WM_SETTEXT, 0, PTR_LPARAM(lpsz ? lpsz : ""));
}

int WINAPI GetDlgItemText(HWND hwndDlg, int idControl, LPSTR lpsz, int cbMax) {
    HWND c = GetDlgItem(hwndDlg, idControl);
    if (!lpsz || cbMax <= 0) return 0;
    if (!c) {
        lpsz[0] = '\0';
        return 0;
    }
    return static_cast<int>(SendMessage(c, WM_GETTEXT, static_cast<WPARAM>(std::min(cbMax, 0xFFFF)), PTR_LPARAM(lpsz)));
}

void WINAPI SetDlgItemInt(HWND hwndDlg, int idControl, UINT uValue, BOOL fSigned) {
    char text[16];
    if (fSigned)
        wsprintf(text, "%d", static_cast<int>(static_cast<int16_t>(uValue)));
    else
        wsprintf(text, "%u", static_cast<unsigned>(uValue));
    SetDlgItemText(hwndDlg, idControl, text);
}

UINT WINAPI GetDlgItemInt(HWND hwndDlg, int idControl, BOOL FAR* lpfTranslated, BOOL fSigned) {
    char text[40] = {};
    if (lpfTranslated) *lpfTranslated = FALSE;
    if (!GetDlgItem(hwndDlg, idControl)) return 0;
    GetDlgItemText(hwndDlg, idControl, text, sizeof text);
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (fSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9') return 0;
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > 65535) return 0;
        ++p;
    }
    while (*p == ' ') ++p;
    if (*p) return 0;
    if (negative) value = -value;
    if (fSigned ? (value < -32768 || value > 32767) : value > 65535) return 0;
    if (lpfTranslated) *lpfTranslated = TRUE;
    return static_cast<UINT>(value);
}

LRESULT WINAPI SendDlgItemMessage(HWND hwndDlg, int idDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(hwndDlg, idDlgItem);
    return c ? SendMessage(c, uMsg, wParam, lParam) : 0;
}

void WINAPI CheckDlgButton(HWND hwndDlg, int idButton, UINT uCheck) {
    SendDlgItemMessage(hwndDlg, idButton, BM_SETCHECK, uCheck, 0);
}

UINT WINAPI IsDlgButtonChecked(HWND hwndDlg, int idButton) {
    return static_cast<UINT>(SendDlgItemMessage(hwndDlg, idButton, BM_GETCHECK, 0, 0));
}

}  // extern "C"
