// The dialog manager's inside, shared by dialog.cpp (creation, the modal loop), defdlg.cpp (the
// default dialog procedure), dialog_keyboard.cpp (the keyboard interface) and msgbox.cpp.
#pragma once

#include <memory>
#include <vector>

#include "user/control_info.h"
#include "win16.h"

namespace win16::user {

// One dialog window's state: made before the window is created, bound to it at WM_NCCREATE
// (kept on the window, control_info.h), dropped at WM_NCDESTROY.
struct DialogState : ControlInfo {
    HWND hwnd = nullptr;
    DLGPROC proc = nullptr;
    HFONT font = nullptr;
    HFONT ownedFont = nullptr;  // made for the template's DS_SETFONT; deleted with the dialog
    int baseX = 0;           // dialog base units in pixels
    int baseY = 0;
    bool ended = false;      // EndDialog was called
    int result = 0;
    HWND focusSaved = nullptr;  // the control that had the focus when the dialog was left
    WORD defId = 0;             // DM_SETDEFID; 0 until set (then the template's default button)
    bool hasDefId = false;
    std::vector<HWND> controls;  // in creation order: the tab order
    bool idleMessages = true;    // WM_ENTERIDLE to the owner (off with DS_NOIDLEMSG)
};

DialogState* FindDialog(HWND hwnd);
// WM_NCCREATE of a dialog window: the state made for it is bound to it.
DialogState* BindPendingDialog(HWND hwnd);
// WM_NCDESTROY: the state and the font the dialog made go.
void ReleaseDialog(HWND hwnd);

// A dialog window made around `state` (which the window then owns): the client area `client`
// in screen pixels. Hidden; the caller adds controls and then calls InitDialog.
HWND CreateDialogWindow(std::unique_ptr<DialogState> state, LPCSTR className, LPCSTR caption, DWORD style,
                        DWORD exStyle, const RECT& client, HWND owner, HINSTANCE hinst);
// Records a control in the tab order and gives it the dialog's font.
void AddDialogControl(DialogState& dlg, HWND control);
// WM_INITDIALOG and the initial focus; false when the dialog was destroyed meanwhile.
bool InitDialog(HWND hwnd, LPARAM lParam, bool visible);
// The nested loop until EndDialog; returns its result. Disables the owner meanwhile and destroys
// the dialog at the end. msgf is the code passed to CallMsgFilter.
int RunModalLoop(HWND hwnd, HWND owner, int msgf);

// What a control asks of the dialog manager (WM_GETDLGCODE); 0 for no control.
inline LRESULT DialogCode(HWND control, MSG* msg = nullptr) {
    return control ? SendMessage(control, WM_GETDLGCODE, 0, PTR_LPARAM(msg)) : 0;
}

// Moves the focus the way the dialog manager does: default-button look follows push buttons,
// an edit gets its text selected.
void DialogSetFocus(HWND dlg, HWND control);
// The child window of the dialog that contains `hwnd` (itself when it is a direct child).
HWND DialogChildOf(HWND dlg, HWND hwnd);
// The dialog's controls in tab order (its own list, then any child it did not create).
std::vector<HWND> DialogControls(HWND dlg);
// The default button's id as DM_GETDEFID would return it, 0 when there is none.
WORD DefaultButtonId(HWND dlg);

}  // namespace win16::user
