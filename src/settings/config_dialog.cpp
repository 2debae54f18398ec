/* The configuration dialog (2003): the list of bitmaps, the delay and the password switch. */
#include "settings.h"

#include "../../resources/orvanel_ids.h"
#include "../password/password.h"
#include "../startup/startup.h"

#define MAX_BITMAPS 15
#define NAME_FIELD_SIZE 13 /* the name field is read as at most 12 characters */

HWND SetPasswordButton;
HWND ConfigOkButton;
int16_t ConfigHelpStarted;

static const char ProgramCaption[] = "Orvanel";
static const char ListFullText[] =
    "You have the maximum of 15 bitmaps currently included.  To add a new bitmap, remove at least one "
    "from the included list box.";
static const char NotFoundText[] = "This bitmap does not exist in your Windows directory or your path.";

static const char* const NotesPieces[] = {
    "Enter the bitmap name for display in the Bitmap Name edit box and press the Add Bitmap button "
    "(bitmaps have a file extension of .bmp). ",
    "Bitmaps must be in your Windows directory (c:\\windows) or in your path. ",
    "If the program can't find the bitmap, you will get a message.  Check your spelling and path and "
    "try again. ",
    "Select a bitmap in the list box and press the Remove Bitmap button to remove. ",
    "The delay between displaying each bitmap may be set between 10 and 60 seconds. ",
    "\n\n",
    "This program displays 16 and 256 color bitmaps. It is not designed to read .bmp files pre-dating "
    "Windows 3.0. ",
    "This program comes with no guarantees, and may not operate under some system architectures.",
};
#define NOTES_PIECES (sizeof(NotesPieces) / sizeof(NotesPieces[0]))
#define NOTES_SIZE 700 /* the joined notes are 674 characters */

static int IsNoBitmap(LPCSTR entry)
{
    return lstrcmp(entry, NoBitmap) == 0;
}

void FillBitmapList(HWND hDlg)
{
    UINT count = 0;
    int16_t i;

    for (i = 0; i < BITMAP_COUNT; i++) {
        if (IsNoBitmap(BitmapTable[i]) || BitmapTable[i][0] == '\0')
            continue;
        SendDlgItemMessage(hDlg, IDC_BITMAPLIST, LB_ADDSTRING, 0, (LPARAM)(LPSTR)BitmapTable[i]);
        count++;
    }
    SetDlgItemInt(hDlg, IDC_BITMAPCOUNT, count, FALSE);
}

static BOOL OpenConfigureDialog(HWND hDlg)
{
    LoadStrings();
    ReadSettings();
    FillBitmapList(hDlg);
    SetDlgItemInt(hDlg, IDC_DELAY, DelaySeconds, FALSE);
    SendDlgItemMessage(hDlg, IDC_PROTECTED, BM_SETCHECK, (WPARAM)PasswordProtected, 0L);
    SetPasswordButton = GetDlgItem(hDlg, IDC_SETPASSWORD);
    EnableWindow(SetPasswordButton, PasswordProtected != 0);
    ConfigOkButton = GetDlgItem(hDlg, IDOK);
    return TRUE; /* the focus goes to the first tab stop, the name field */
}

/* The count label holds the number of listed names; it is kept within 0..15. */
static void SetBitmapCount(HWND hDlg, UINT count)
{
    SetDlgItemInt(hDlg, IDC_BITMAPCOUNT, count, FALSE);
}

static UINT GetBitmapCount(HWND hDlg)
{
    return GetDlgItemInt(hDlg, IDC_BITMAPCOUNT, NULL, FALSE);
}

static BOOL AddBitmap(HWND hDlg)
{
    char name[NAME_FIELD_SIZE];
    OFSTRUCT found;
    UINT count;

    if ((int16_t)SendDlgItemMessage(hDlg, IDC_BITMAPLIST, LB_GETCOUNT, 0, 0L) > MAX_BITMAPS - 1) {
        MessageBox(hDlg, ListFullText, ProgramCaption, MB_OK | MB_ICONINFORMATION);
        return TRUE;
    }

    name[0] = '\0';
    SendDlgItemMessage(hDlg, IDC_BITMAPNAME, WM_GETTEXT, sizeof(name), (LPARAM)(LPSTR)name);
    if (OpenFile(name, &found, OF_EXIST) == HFILE_ERROR) {
        MessageBox(hDlg, NotFoundText, name, MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }

    /* The name is kept as typed, not as the path the search found, so the saver searches again. */
    SendDlgItemMessage(hDlg, IDC_BITMAPNAME, WM_SETTEXT, 0, (LPARAM)(LPCSTR)"");
    SendDlgItemMessage(hDlg, IDC_BITMAPLIST, LB_ADDSTRING, 0, (LPARAM)(LPSTR)name);
    count = GetBitmapCount(hDlg) + 1;
    if (count > MAX_BITMAPS)
        count = MAX_BITMAPS;
    SetBitmapCount(hDlg, count);
    return TRUE;
}

static BOOL RemoveBitmap(HWND hDlg)
{
    int16_t selected;
    UINT count;

    selected = (int16_t)SendDlgItemMessage(hDlg, IDC_BITMAPLIST, LB_GETCURSEL, 0, 0L);
    if (selected == LB_ERR)
        return TRUE;
    SendDlgItemMessage(hDlg, IDC_BITMAPLIST, LB_DELETESTRING, (WPARAM)selected, 0L);
    count = GetBitmapCount(hDlg);
    SetBitmapCount(hDlg, count > 0 ? count - 1 : 0);
    return TRUE;
}

/* Any nonzero value counts as on, so the toggle turns it off: flipping bit 0 alone would keep
   a hand-edited 2 on for ever. */
static BOOL TogglePasswordProtected(HWND hDlg)
{
    PasswordProtected = PasswordProtected ? 0 : 1;
    CheckDlgButton(hDlg, IDC_PROTECTED, (UINT)PasswordProtected);
    EnableWindow(SetPasswordButton, PasswordProtected != 0);
    return FALSE;
}

static BOOL RunChangePassword(HWND hDlg)
{
    FARPROC dialogProc;

    dialogProc = MakeProcInstance(PROC_AS(FARPROC, DLGCHANGEPASSWORD), AppInstance);
    if (!dialogProc)
        return FALSE;
    DialogBox(AppInstance, MAKEINTRESOURCE(IDD_CHANGEPASSWORD), hDlg, PROC_AS(DLGPROC, dialogProc));
    FreeProcInstance(dialogProc);
    SendMessage(hDlg, WM_NEXTDLGCTL, GET_WM_NEXTDLGCTL_MPS(ConfigOkButton, TRUE));
    return FALSE;
}

static BOOL ShowNotes(HWND hDlg)
{
    char notes[NOTES_SIZE];
    UINT i;

    notes[0] = '\0';
    for (i = 0; i < NOTES_PIECES; i++)
        lstrcat(notes, NotesPieces[i]);
    MessageBox(hDlg, notes, ProgramCaption, MB_OK);
    return FALSE;
}

/* Help for this dialog: the contents of the Control Panel's help file, where the desktop and
 * screen-saver topics are; the program has no help file of its own, and context 9000 is the
 * password topic of the change-password dialog. A failure to start Help is reported with the same
 * message that dialog uses, and a Help started here is closed with the dialog. */
static BOOL ShowConfigureHelp(HWND hDlg)
{
    ConfigHelpStarted = (int16_t)WinHelp(hDlg, HelpFile, HELP_INDEX, 0L);
    if (!ConfigHelpStarted)
        MessageBox(hDlg, HelpMemoryText, ProgramCaption, MB_OK);
    return FALSE;
}

static void CloseConfigureHelp(HWND hDlg)
{
    if (ConfigHelpStarted)
        WinHelp(hDlg, HelpFile, HELP_QUIT, 0L);
}

static void StoreBitmapList(HWND hDlg)
{
    char key[BITMAP_KEY_SIZE];
    LPCSTR value;
    int16_t count;
    int16_t i;

    count = (int16_t)SendDlgItemMessage(hDlg, IDC_BITMAPLIST, LB_GETCOUNT, 0, 0L);
    for (i = 0; i < BITMAP_COUNT; i++)
        lstrcpy(BitmapTable[i], NoBitmap);
    /* Items are at most 49 characters (a table entry or a 12-character name), so each fits. */
    for (i = 0; i < count && i < BITMAP_COUNT; i++)
        SendDlgItemMessage(hDlg, IDC_BITMAPLIST, LB_GETTEXT, (WPARAM)i, (LPARAM)(LPSTR)BitmapTable[i]);

    for (i = 0; i < BITMAP_COUNT; i++) {
        value = IsNoBitmap(BitmapTable[i]) ? "" : BitmapTable[i];
        BitmapKeyName(key, i);
        WritePrivateProfileString(SaverSection, key, value, SettingsFile);
    }
}

static BOOL SaveSettings(HWND hDlg)
{
    DelaySeconds = (WORD)GetDlgItemInt(hDlg, IDC_DELAY, NULL, FALSE);
    PasswordProtected = (int16_t)IsDlgButtonChecked(hDlg, IDC_PROTECTED);
    WriteSettingInt(SaverSection, SpeedKey, DelaySeconds);
    WriteSettingInt(SaverSection, ProtectedKey, (WORD)PasswordProtected);
    StoreBitmapList(hDlg);
    EndDialog(hDlg, 1);
    CloseConfigureHelp(hDlg);
    return TRUE;
}

static BOOL CancelConfigure(HWND hDlg)
{
    EndDialog(hDlg, 0);
    CloseConfigureHelp(hDlg);
    return TRUE;
}

static BOOL ConfigureCommand(HWND hDlg, UINT id)
{
    switch (id) {
    case IDOK:
        return SaveSettings(hDlg);
    case IDCANCEL:
        return CancelConfigure(hDlg);
    case IDC_PROTECTED:
        return TogglePasswordProtected(hDlg);
    case IDC_SETPASSWORD:
        return RunChangePassword(hDlg);
    case IDC_ADDBITMAP:
        return AddBitmap(hDlg);
    case IDC_REMOVEBITMAP:
        return RemoveBitmap(hDlg);
    case IDC_NOTES:
        return ShowNotes(hDlg);
    default:
        return FALSE;
    }
}

BOOL CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    /* A registered message has no constant to switch on. */
    if (HelpMessage && message == HelpMessage)
        return ShowConfigureHelp(hDlg);

    switch (message) {
    case WM_INITDIALOG:
        return OpenConfigureDialog(hDlg);
    case WM_COMMAND:
        return ConfigureCommand(hDlg, GET_WM_COMMAND_ID(wParam, lParam));
    default:
        return FALSE;
    }
}
