/* The change-password dialog (2000): sets, changes or clears the screen-saver password, and
 * writes it, encoded, as soon as its own OK succeeds. */
#include "password.h"

#include "../../resources/orvanel_ids.h"
#include "../settings/settings.h"
#include "../startup/startup.h"

#define HELP_CONTEXT_PASSWORD 9000L

char StoredPassword[PASSWORD_SIZE];
int16_t HelpStarted;
HWND OldPasswordEdit;
HWND NewPasswordEdit;
HWND RetypePasswordEdit;
HWND ChangeOkButton;
HWND OldPasswordLabel;
HWND NewPasswordLabel;
HWND RetypePasswordLabel;

static const char ProgramCaption[] = "Orvanel";

/* Change mode when a password is stored: the old one has to be typed first. */
static int IsChangeMode(void)
{
    return StoredPassword[0] != '\0';
}

static BOOL OpenChangePassword(HWND hDlg)
{
    OldPasswordEdit = GetDlgItem(hDlg, IDC_OLDPASSWORD);
    NewPasswordEdit = GetDlgItem(hDlg, IDC_NEWPASSWORD);
    RetypePasswordEdit = GetDlgItem(hDlg, IDC_RETYPEPASSWORD);
    ChangeOkButton = GetDlgItem(hDlg, IDOK);
    OldPasswordLabel = GetDlgItem(hDlg, IDC_OLDLABEL);
    NewPasswordLabel = GetDlgItem(hDlg, IDC_NEWLABEL);
    RetypePasswordLabel = GetDlgItem(hDlg, IDC_RETYPELABEL);

    PostMessage(OldPasswordEdit, EM_LIMITTEXT, PASSWORD_SIZE - 1, 0L);
    PostMessage(NewPasswordEdit, EM_LIMITTEXT, PASSWORD_SIZE - 1, 0L);
    PostMessage(RetypePasswordEdit, EM_LIMITTEXT, PASSWORD_SIZE - 1, 0L);

    GetPrivateProfileString(SharedSection, PasswordKey, "", StoredPassword, PASSWORD_SIZE, SettingsFile);
    if (IsChangeMode()) {
        EnableWindow(NewPasswordEdit, FALSE);
        EnableWindow(NewPasswordLabel, FALSE);
        EnableWindow(RetypePasswordEdit, FALSE);
        EnableWindow(RetypePasswordLabel, FALSE);
        SetFocus(OldPasswordEdit);
    } else {
        EnableWindow(OldPasswordEdit, FALSE);
        EnableWindow(OldPasswordLabel, FALSE);
        SendMessage(hDlg, DM_SETDEFID, IDCANCEL, 0L);
        EnableWindow(ChangeOkButton, FALSE);
        SetFocus(NewPasswordEdit);
    }
    return FALSE; /* the focus is set */
}

/* New and Retype can be typed only while Old holds text. */
static BOOL OldFieldChanged(HWND hDlg)
{
    char text[PASSWORD_SIZE];
    BOOL filled;

    GetDlgItemText(hDlg, IDC_OLDPASSWORD, text, sizeof(text));
    filled = text[0] != '\0';
    ClearPassword(text, sizeof(text));
    EnableWindow(NewPasswordEdit, filled);
    EnableWindow(RetypePasswordEdit, filled);
    EnableWindow(NewPasswordLabel, filled);
    EnableWindow(RetypePasswordLabel, filled);
    return FALSE;
}

/* A first password needs a New text before OK can be pressed; Cancel is the default till then. */
static BOOL NewFieldChanged(HWND hDlg)
{
    char text[PASSWORD_SIZE];
    BOOL filled;

    GetDlgItemText(hDlg, IDC_NEWPASSWORD, text, sizeof(text));
    filled = text[0] != '\0';
    ClearPassword(text, sizeof(text));
    if (IsChangeMode()) {
        EnableWindow(ChangeOkButton, TRUE);
        return FALSE;
    }
    SendMessage(hDlg, DM_SETDEFID, filled ? IDOK : IDCANCEL, 0L);
    EnableWindow(ChangeOkButton, filled);
    return FALSE;
}

static BOOL RequestPasswordHelp(HWND hDlg)
{
    HelpStarted = (int16_t)WinHelp(hDlg, HelpFile, HELP_CONTEXT, HELP_CONTEXT_PASSWORD);
    if (!HelpStarted)
        MessageBox(hDlg, HelpMemoryText, ProgramCaption, MB_OK);
    return FALSE;
}

static void CloseHelp(HWND hDlg)
{
    if (HelpStarted)
        WinHelp(hDlg, HelpFile, HELP_QUIT, 0L);
}

static BOOL CancelChangePassword(HWND hDlg)
{
    EndDialog(hDlg, 0);
    CloseHelp(hDlg);
    return FALSE;
}

static int OldPasswordMatches(HWND hDlg)
{
    char oldText[PASSWORD_SIZE];
    int matches;

    GetDlgItemText(hDlg, IDC_OLDPASSWORD, oldText, sizeof(oldText));
    EncodePassword(oldText);
    matches = lstrcmpi(oldText, StoredPassword) == 0;
    ClearPassword(oldText, sizeof(oldText));
    return matches;
}

static void RejectOldPassword(HWND hDlg)
{
    MessageBox(hDlg, WrongOldPasswordText, ChangePasswordCaption, MB_OK | MB_ICONHAND);
    SetDlgItemText(hDlg, IDC_NEWPASSWORD, "");
    SetDlgItemText(hDlg, IDC_RETYPEPASSWORD, "");
    SetDlgItemText(hDlg, IDC_OLDPASSWORD, "");
    SetFocus(OldPasswordEdit);
}

static void RejectMismatch(HWND hDlg)
{
    MessageBox(hDlg, MismatchText, ChangePasswordCaption, MB_OK | MB_ICONHAND);
    SetDlgItemText(hDlg, IDC_NEWPASSWORD, "");
    SetDlgItemText(hDlg, IDC_RETYPEPASSWORD, "");
    SetFocus(NewPasswordEdit);
}

/* The old password is checked first; New and Retype are compared as typed, before encoding. */
static BOOL CheckNewPassword(HWND hDlg)
{
    char newText[PASSWORD_SIZE];
    char retypeText[PASSWORD_SIZE];
    BOOL result = FALSE;

    GetDlgItemText(hDlg, IDC_NEWPASSWORD, newText, sizeof(newText));
    GetDlgItemText(hDlg, IDC_RETYPEPASSWORD, retypeText, sizeof(retypeText));

    if (IsChangeMode() && !OldPasswordMatches(hDlg)) {
        RejectOldPassword(hDlg);
    } else if (lstrcmpi(newText, retypeText) != 0) {
        RejectMismatch(hDlg);
    } else {
        EndDialog(hDlg, 1);
        EncodePassword(newText);
        WritePrivateProfileString(SharedSection, PasswordKey, newText, SettingsFile);
        CloseHelp(hDlg);
        result = TRUE;
    }
    ClearPassword(newText, sizeof(newText));
    ClearPassword(retypeText, sizeof(retypeText));
    return result;
}

static BOOL ChangePasswordCommand(HWND hDlg, UINT id)
{
    switch (id) {
    case IDOK:
        return CheckNewPassword(hDlg);
    case IDCANCEL:
        return CancelChangePassword(hDlg);
    case IDC_OLDPASSWORD:
        return OldFieldChanged(hDlg);
    case IDC_NEWPASSWORD:
        return NewFieldChanged(hDlg);
    case IDC_HELPBUTTON:
        return RequestPasswordHelp(hDlg);
    default:
        return FALSE;
    }
}

BOOL CALLBACK DLGCHANGEPASSWORD(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    /* A registered message has no constant to switch on. */
    if (HelpMessage && message == HelpMessage)
        return RequestPasswordHelp(hDlg);

    switch (message) {
    case WM_INITDIALOG:
        return OpenChangePassword(hDlg);
    case WM_COMMAND:
        return ChangePasswordCommand(hDlg, GET_WM_COMMAND_ID(wParam, lParam));
    default:
        return FALSE;
    }
}
