/* The entry procedure: set-up, the choice of mode, tear-down. */
#include "startup.h"

#include "../../resources/orvanel_ids.h"
#include "../saver/saver.h"
#include "../settings/settings.h"

HINSTANCE AppInstance;
char SaverSection[40];
UINT HelpMessage;
HWND SaverWindow;
FARPROC HelpHookInstance;
HOOKPROC PreviousHook;

typedef void(CALLBACK* REGISTERPENAPP)(WORD wFlags, BOOL fRegister);

static const char SaverClassName[] = "WindowsScreenSaverClass";

/* The pen extension's registration entry, or null when the extension is not loaded. */
static REGISTERPENAPP FindRegisterPenApp(void)
{
    HINSTANCE penModule = WORD_HANDLE(HINSTANCE, GetSystemMetrics(SM_PENWINDOWS));

    if (!penModule)
        return NULL;
    return PROC_AS(REGISTERPENAPP, GetProcAddress(penModule, "RegisterPenApp"));
}

static void InstallHelpHook(void)
{
    HelpHookInstance = MakeProcInstance(PROC_AS(FARPROC, HELPMESSAGEFILTERHOOKFUNCTION), AppInstance);
    PreviousHook = SetWindowsHook(WH_MSGFILTER, PROC_AS(HOOKPROC, HelpHookInstance));
}

static void RemoveHelpHook(void)
{
    UnhookWindowsHook(WH_MSGFILTER, PROC_AS(HOOKPROC, HelpHookInstance));
    FreeProcInstance(HelpHookInstance);
}

/* The three spellings of a mode: "/x", "-x" and "x", in any letter case. */
static int IsModeArgument(LPCSTR argument, LPCSTR slashForm, LPCSTR dashForm, LPCSTR bareForm)
{
    return lstrcmpi(argument, slashForm) == 0 || lstrcmpi(argument, dashForm) == 0 ||
           lstrcmpi(argument, bareForm) == 0;
}

static int RunSaver(HINSTANCE hInstance, HINSTANCE hPrevInstance)
{
    MSG msg;

    if (!CreateSaverWindow(hInstance, hPrevInstance))
        return 0;
    while (GetMessage(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int)msg.wParam;
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow)
{
    REGISTERPENAPP registerPenApp;
    int result;

    AppInstance = hInstance;
    registerPenApp = FindRegisterPenApp();
    if (registerPenApp)
        registerPenApp(RPA_DEFAULT, TRUE);
    LoadString(AppInstance, IDS_SAVERSECTION, SaverSection, sizeof(SaverSection));
    HelpMessage = RegisterWindowMessage(SaverSection);
    if (HelpMessage)
        InstallHelpHook();

    if (IsModeArgument(lpszCmdLine, "/s", "-s", "s"))
        result = RunSaver(hInstance, hPrevInstance);
    else if (IsModeArgument(lpszCmdLine, "/c", "-c", "c"))
        result = RunConfigureDialog(hInstance, TRUE);
    else
        result = RunConfigureDialog(hInstance, FALSE);

    if (registerPenApp)
        registerPenApp(RPA_DEFAULT, FALSE);
    if (HelpMessage)
        RemoveHelpHook();
    return result;
}

int CreateSaverWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance)
{
    WNDCLASS wc;

    /* One saver at a time, and none while the configuration dialog is open. */
    if (hPrevInstance)
        return 0;

    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(IDI_ORVANEL));
    wc.hCursor = NULL;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = SaverClassName;
    if (!RegisterClass(&wc))
        return 0;

    SaverWindow = CreateWindowEx(WS_EX_TOPMOST, SaverClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), NULL, NULL,
                                 hInstance, NULL);
    return SaverWindow ? 1 : 0;
}

int RunConfigureDialog(HINSTANCE hInstance, int withOwner)
{
    FARPROC dialogProc;
    HWND owner;

    dialogProc = MakeProcInstance(PROC_AS(FARPROC, SCREENSAVERCONFIGUREDIALOG), hInstance);
    if (!dialogProc)
        return 0;
    owner = withOwner ? GetActiveWindow() : NULL;
    DialogBox(hInstance, MAKEINTRESOURCE(IDD_CONFIGURE), owner, PROC_AS(DLGPROC, dialogProc));
    FreeProcInstance(dialogProc);
    return 1;
}
