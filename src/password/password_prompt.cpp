/* The password prompt shown before the saver closes, and the notice after a wrong password. */
#include "password/password.h"

#include "../../resources/orvanel_ids.h"
#include "settings/settings.h"
#include "startup/startup.h"

int16_t NoticeShowing;
int16_t NoticeDismissed;

#define PASSWORD_LIMIT 20

int16_t ConfirmCloseWithPassword(HWND window)
{
    HINSTANCE instance;
    FARPROC dialogProc;
    int result;

    instance = GetWindowInstance16(window);
    if (GetPrivateProfileInt(SaverSection, ProtectedKey, 0, SettingsFile) == 0)
        return 1;
    dialogProc = MakeProcInstance(PROC_AS(FARPROC, DLGGETPASSWORD), instance);
    if (dialogProc == NULL)
        return 0;
    result = DialogBox(instance, MAKEINTRESOURCE(IDD_GETPASSWORD), window, PROC_AS(DLGPROC, dialogProc));
    FreeProcInstance(dialogProc);
    return (int16_t)(result == 1);
}

static BOOL OpenPasswordPrompt(HWND hDlg)
{
    RECT frame;
    int16_t x, y;

    SendDlgItemMessage(hDlg, IDC_NOTICEICON, STM_SETICON, HANDLE_WPARAM(LoadIcon(NULL, IDI_EXCLAMATION)), 0);
    SetWindowText(hDlg, "Orvanel");

    /* Centred on the screen, whatever the template says. */
    GetWindowRect(hDlg, &frame);
    x = (int16_t)((int16_t)GetSystemMetrics(SM_CXSCREEN) / 2 + (int16_t)(frame.left - frame.right) / 2);
    y = (int16_t)((int16_t)GetSystemMetrics(SM_CYSCREEN) / 2 + (int16_t)(frame.top - frame.bottom) / 2);
    MoveWindow(hDlg, x, y, frame.right - frame.left, frame.bottom - frame.top, FALSE);

    PostMessage(GetDlgItem(hDlg, IDC_PASSWORD), EM_LIMITTEXT, PASSWORD_LIMIT, 0);
    ShowWindow(hDlg, SW_SHOWNORMAL);
    EnableMenuItem(GetSystemMenu(hDlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    return TRUE;
}

/* A wrong password shows the notice and ends the prompt too: one try a prompt. */
static void ShowInvalidPasswordNotice(HWND hDlg)
{
    HINSTANCE instance = GetWindowInstance16(hDlg);
    FARPROC noticeProc;

    NoticeShowing = 1;
    noticeProc = MakeProcInstance(PROC_AS(FARPROC, DLGINVALIDPASSWORD), instance);
    if (noticeProc != NULL) {
        DialogBox(instance, MAKEINTRESOURCE(IDD_INVALIDPASSWORD), hDlg, PROC_AS(DLGPROC, noticeProc));
        FreeProcInstance(noticeProc);
    }
    NoticeShowing = 0;
}

static BOOL CheckTypedPassword(HWND hDlg)
{
    char typed[PASSWORD_SIZE];
    char stored[PASSWORD_SIZE];
    BOOL result;

    GetDlgItemText(hDlg, IDC_PASSWORD, typed, PASSWORD_SIZE);
    GetPrivateProfileString(SharedSection, PasswordKey, "", stored, PASSWORD_SIZE, SettingsFile);
    EncodePassword(typed);
    if (lstrcmpi(stored, typed) == 0) {
        EndDialog(hDlg, 1);
        result = TRUE;
    } else {
        ShowInvalidPasswordNotice(hDlg);
        GetSystemMenu(hDlg, TRUE);
        EndDialog(hDlg, 0);
        result = FALSE;
    }
    /* Neither password stays in memory once the prompt has answered. */
    ClearPassword(typed, sizeof(typed));
    ClearPassword(stored, sizeof(stored));
    return result;
}

static BOOL CancelPasswordPrompt(HWND hDlg)
{
    GetSystemMenu(hDlg, TRUE);
    EndDialog(hDlg, 0);
    return FALSE;
}

BOOL CALLBACK DLGGETPASSWORD(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        /* Losing activation is answered here, so the default handling does not run, except
         * while the notice is up and must be able to take the activation. */
        return wParam == 0 && !NoticeShowing;
    case WM_INITDIALOG:
        return OpenPasswordPrompt(hDlg);
    case WM_COMMAND:
        switch (GET_WM_COMMAND_ID(wParam, lParam)) {
        case IDOK:
            return CheckTypedPassword(hDlg);
        case IDCANCEL:
            return CancelPasswordPrompt(hDlg);
        }
        return FALSE;
    case WM_SYSCOMMAND:
        switch (GET_WM_SYSCOMMAND_CMD(wParam, lParam)) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
            return NoticeShowing ? FALSE : (BOOL)HANDLE_WORD(hDlg);
        case SC_CLOSE:
        case SC_TASKLIST:
        case SC_HOTKEY:
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

BOOL CALLBACK DLGINVALIDPASSWORD(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCACTIVATE:
        return wParam == 0 && !NoticeDismissed;
    case WM_INITDIALOG:
        NoticeDismissed = 0;
        SendDlgItemMessage(hDlg, IDC_NOTICEICON, STM_SETICON, HANDLE_WPARAM(LoadIcon(NULL, IDI_HAND)), 0);
        ShowWindow(hDlg, SW_SHOWNORMAL);
        SetWindowText(hDlg, "Orvanel");
        return TRUE;
    case WM_COMMAND:
        NoticeDismissed = 1;
        EndDialog(hDlg, 1);
        return TRUE;
    case WM_SYSCOMMAND:
        switch (GET_WM_SYSCOMMAND_CMD(wParam, lParam)) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
            return (BOOL)HANDLE_WORD(hDlg);
        case SC_TASKLIST:
        case SC_HOTKEY:
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
