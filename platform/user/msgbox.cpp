// MessageBox: a real modal dialog made on the fly (the system font, the text wrapped to at most
// about 5/8 of the screen's width, the icon on the left, a row of buttons), centred on the
// screen, run in the dialog manager's modal loop with MSGF_MESSAGEBOX.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "user/control_state.h"
#include "user/dialog_state.h"
#include "user/user.h"

namespace win16::user {
namespace {

// Builds and runs message boxes. MessageBox settles the owner and the default strings, then
// RunMessageBox picks buttons and icon from the style, measures the text, creates the dialog with
// its controls and enters the modal loop. The dialog procedure finds its box in a map shared by
// all open boxes, keyed by window handle, so the entry has to exist before the dialog is
// initialised. A button's id ends the dialog and becomes the answer; 0 reports that the box could
// not be shown.
struct ButtonSpec {
    int id;
    const char* label;
};

struct BoxKind {
    std::vector<ButtonSpec> buttons;
    int escapeId;  // what Esc and Close answer; 0 when they do nothing
};

BoxKind KindFor(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
    // Without a Cancel button there is no neutral answer, so Esc does nothing here or in the
    // Yes/No box.
    case MB_ABORTRETRYIGNORE: return {{{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}, 0};
    case MB_YESNOCANCEL: return {{{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
    case MB_YESNO: return {{{IDYES, "&Yes"}, {IDNO, "&No"}}, 0};
    case MB_RETRYCANCEL: return {{{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
    // Also catches unknown types; Esc in a box with only OK answers IDOK.
    default: return {{{IDOK, "OK"}}, IDOK};
    }
}

LPCSTR IconFor(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

struct OpenBox {
    BoxKind kind;
    HWND defButton = nullptr;
};

// The dialog procedure receives only a window handle, hence the map. References to an entry stay
// valid while other boxes are added or erased.
std::map<WORD, OpenBox>& OpenBoxes() {
    static std::map<WORD, OpenBox> boxes;
    return boxes;
}

BOOL MsgBox_OnInitDialog(HWND hwnd) {
    auto it = OpenBoxes().find(HANDLE_WORD(hwnd));
    if (it != OpenBoxes().end() && it->second.defButton) DialogSetFocus(hwnd, it->second.defButton);
    // FALSE tells the dialog manager that the focus has been set here and must not be moved to the
    // first control.
    return FALSE;
}

BOOL MsgBox_OnCommand(HWND hwnd, WPARAM id) {
    auto it = OpenBoxes().find(HANDLE_WORD(hwnd));
    if (it == OpenBoxes().end()) return FALSE;
    const BoxKind& kind = it->second.kind;
    // Esc and Close arrive as IDCANCEL even when the box has no such button. They are then turned
    // into escapeId, or swallowed when it is 0.
    if (id == IDCANCEL && std::none_of(kind.buttons.begin(), kind.buttons.end(),
                                       [](const ButtonSpec& b) { return b.id == IDCANCEL; })) {
        if (kind.escapeId) EndDialog(hwnd, kind.escapeId);
        return TRUE;
    }
    for (const ButtonSpec& b : kind.buttons)
        if (b.id == static_cast<int>(id)) EndDialog(hwnd, b.id);
    return TRUE;
}

BOOL CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return MsgBox_OnInitDialog(hwnd);
    case WM_COMMAND: return MsgBox_OnCommand(hwnd, wParam);
    // Removes the entry with the window, so a later window with the same handle value does not
    // find it.
    case WM_NCDESTROY: OpenBoxes().erase(HANDLE_WORD(hwnd)); return FALSE;
    default: return FALSE;
    }
}

struct Metrics {
    int charWidth = 8;
    int charHeight = 16;
};

// The font must already be selected into the DC; values that are missing or not positive keep the
// defaults.
Metrics FontMetrics(HDC hdc) {
    Metrics m;
    TEXTMETRIC tm{};
    if (GetTextMetrics(hdc, &tm)) {
        if (tm.tmAveCharWidth > 0) m.charWidth = tm.tmAveCharWidth;
        if (tm.tmHeight > 0) m.charHeight = tm.tmHeight;
    }
    return m;
}

// Takes width and height, not right and bottom.
RECT Rect(int l, int t, int w, int h) {
    return RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(l + w), static_cast<int16_t>(t + h)};
}

int RunMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) {
    BoxKind kind = KindFor(style);
    LPCSTR iconId = IconFor(style);
    HFONT font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);

    // Measure: the text wrapped to at most 5/8 of the screen, the widest button label, the caption.
    HDC hdc = GetDC(nullptr);
    if (!hdc) return 0;
    Metrics m;
    // On a 640-pixel screen this allows 400 pixels before wrapping.
    RECT textRect = Rect(0, 0, screenW * 5 / 8, 0);
    int labelWidth = 0, captionWidth = 0;
    {
        FontScope scope(hdc, font);
        m = FontMetrics(hdc);
        // DT_CALCRECT only resizes the rectangle. DT_NOPREFIX matches the SS_NOPREFIX of the text
        // control, so an ampersand in the text is measured and shown as it is.
        DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &textRect,
                 DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        for (const ButtonSpec& b : kind.buttons) {
            RECT r = Rect(0, 0, screenW, 0);
            DrawText(hdc, b.label, -1, &r, DT_CALCRECT | DT_SINGLELINE);
            labelWidth = std::max<int>(labelWidth, r.right - r.left);
        }
        captionWidth = LOWORD(GetTextExtent(hdc, caption.c_str(), static_cast<int>(caption.size())));
    }
    ReleaseDC(nullptr, hdc);
    // A single word too long to wrap can widen the measured rectangle, so the limit is applied
    // again.
    int textW = std::min<int>(std::max<int>(textRect.right - textRect.left, 0), screenW * 5 / 8);
    // Empty text still takes up one line.
    int textH = std::max<int>(textRect.bottom - textRect.top, m.charHeight);

    int marginX = m.charWidth * 2, marginY = m.charHeight * 3 / 4;
    int iconSize = iconId ? GetSystemMetrics(SM_CXICON) : 0;
    int iconGap = iconId ? marginX : 0;
    int bw = std::max(labelWidth + 4 * m.charWidth, 8 * m.charWidth);
    int bh = m.charHeight * 7 / 4;
    int gap = m.charWidth * 2;
    int n = static_cast<int>(kind.buttons.size());
    // All buttons share the width of the widest label plus padding. With 8-pixel characters and a
    // 40-pixel label, bw is 72 and three buttons need 3 * 72 + 2 * 16 = 248.
    int rowW = n * bw + (n - 1) * gap;
    int bodyH = std::max(textH, iconSize);
    // The widest of body, button row and caption decides; the caption also needs room for two
    // title-bar boxes.
    int clientW = std::max({iconSize + iconGap + textW, rowW, captionWidth + 2 * GetSystemMetrics(SM_CXSIZE)}) + 2 * marginX;
    clientW = std::min(clientW, screenW);
    // With 16-pixel characters and a 32-pixel icon: 12 + 32 + 12 + 28 + 12 = 96.
    int clientH = marginY + bodyH + marginY + bh + marginY;

    auto state = std::make_unique<DialogState>();
    state->proc = MessageBoxProc;
    state->font = font;
    state->idleMessages = true;
    RECT client = Rect((screenW - clientW) / 2, (screenH - clientH) / 2, clientW, clientH);
    DWORD exStyle = WS_EX_DLGMODALFRAME | ((style & MB_SYSTEMMODAL) ? WS_EX_TOPMOST : 0);
    // Ownership of the state moves into the call, so from here on it is reached through
    // FindDialog.
    HWND dlg = CreateDialogWindow(std::move(state), nullptr, caption.c_str(),
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, exStyle, client, owner, nullptr);
    if (!dlg) return 0;
    // Centred on the screen, frame included.
    RECT wr;
    GetWindowRect(dlg, &wr);
    int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
    // The maximum with 0 keeps the title bar on the screen when the box is larger than the screen.
    MoveWindow(dlg, std::max(0, (screenW - ww) / 2), std::max(0, (screenH - wh) / 2), ww, wh, FALSE);

    DialogState* ds = FindDialog(dlg);
    OpenBox& box = OpenBoxes()[HANDLE_WORD(dlg)];
    box.kind = kind;
    auto add = [&](LPCSTR cls, const char* title, DWORD ctlStyle, const RECT& r, int id) -> HWND {
        HWND c = CreateWindowEx(WS_EX_NOPARENTNOTIFY, cls, title, WS_CHILD | WS_VISIBLE | ctlStyle, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, dlg, WORD_HANDLE(HMENU, id), nullptr, nullptr);
        // Looked up anew after each creation, since creating a control runs window procedures that
        // may destroy the dialog.
        if (c && (ds = FindDialog(dlg))) AddDialogControl(*ds, c);
        return c;
    };
    bool ok = true;
    if (iconId) {
        HWND icon = add("Static", "", SS_ICON, Rect(marginX, marginY, iconSize, iconSize), -1);
        if (icon) SendMessage(icon, STM_SETICON, HANDLE_WPARAM(gdi::SystemIcon(iconId)), 0);
        ok = ok && icon;
    }
    // Centres the shorter text beside the icon: 16 pixels of text next to 32 of icon start 8
    // lower.
    int textTop = marginY + (bodyH - textH) / 2;
    ok = ok && add("Static", text.c_str(), SS_LEFT | SS_NOPREFIX | WS_GROUP,
                   Rect(marginX + iconSize + iconGap, textTop, textW + 1, textH), -1);
    // These bits hold the default button's index: MB_DEFBUTTON2 is 0x0100 and gives 1.
    // MB_DEFBUTTON3 in a box with two buttons is clamped to the last one.
    int defIndex = std::clamp(static_cast<int>((style & 0x0F00) >> 8), 0, n - 1);
    int x = (clientW - rowW) / 2, y = marginY + bodyH + marginY;
    for (int i = 0; i < n && ok; ++i) {
        // WS_GROUP on the first button alone makes the row one group, through which the arrow keys
        // move.
        DWORD bstyle = (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
        HWND b = add("Button", kind.buttons[static_cast<size_t>(i)].label, bstyle, Rect(x + i * (bw + gap), y, bw, bh),
                     kind.buttons[static_cast<size_t>(i)].id);
        ok = b != nullptr;
        if (b && i == defIndex) {
            box.defButton = b;
            if ((ds = FindDialog(dlg))) {
                ds->defId = static_cast<WORD>(kind.buttons[static_cast<size_t>(i)].id);
                ds->hasDefId = true;
            }
        }
    }
    if (!ok) {
        // Destroying the dialog also erases its map entry, through WM_NCDESTROY.
        DestroyWindow(dlg);
        return 0;
    }
    MessageBeep(style & MB_ICONMASK);
    // Has to follow the creation of the buttons, because MsgBox_OnInitDialog gives the focus to
    // the recorded default button.
    if (!InitDialog(dlg, 0, true)) return 0;
    return RunModalLoop(dlg, owner, MSGF_MESSAGEBOX);
}

}  // namespace

}  // namespace win16::user

using namespace win16::user;

extern "C" {

int WINAPI MessageBox(HWND hwndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle) {
    // A handle that is no longer a window is treated as no owner; a child is then replaced by its
    // top-level ancestor.
    HWND owner = hwndParent && IsWindow(hwndParent) ? hwndParent : nullptr;
    while (owner && (WindowStyle(owner) & WS_CHILD)) owner = GetParent(owner);
    // Null text shows an empty box, and a null title becomes "Error".
    return RunMessageBox(owner, lpszText ? lpszText : "", lpszTitle ? lpszTitle : "Error", fuStyle);
}

}  // extern "C"
