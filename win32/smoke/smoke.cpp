// The layer's smoke program: Windows 3.1 code written against win16.h the way the saver is (the F1
// hook, a dialog procedure returning BOOL, the crackers, the profile functions), built for Win32
// and run under Wine. It prints one line per check and exits with the number of failed checks.
#include "win16.h"

#include <stdio.h>
#include <string.h>

/* Procedures pass through FARPROC as in the saver's sources. */
#define PROC_AS(type, proc) ((type)(void (*)(void))(proc))

static int failures = 0;

static void Check(BOOL ok, const char* what)
{
    printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++failures;
}

/* ---- The F1 hook, as the saver's start-up installs it ---------------------------------------- */
static HOOKPROC PreviousHook;
static UINT HelpMessage;
static int HookCalls;

LRESULT CALLBACK HelpHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    ++HookCalls;
    if (nCode < 0)
        return DefHookProc(nCode, wParam, lParam, &PreviousHook);
    if (nCode != MSGF_DIALOGBOX)
        return 0;
    MSG FAR* msg = HookMessage(lParam);
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_F1)
        return DefHookProc(nCode, wParam, lParam, &PreviousHook);
    HWND window = msg->hwnd;
    while (window != NULL && (GetWindowLong(window, GWL_STYLE) & WS_CHILD)) {
        HWND parent = WORD_HANDLE(HWND, GetWindowWord(window, GWW_HWNDPARENT));
        if (parent == NULL)
            break;
        window = parent;
    }
    if (window != NULL)
        PostMessage(window, HelpMessage, 0, 0);
    return 1;
}

/* ---- A dialog procedure in the Windows 3.1 form ------------------------------------------------ */
static HWND EditParent;
static HWND DialogWindow;
static HINSTANCE EditInstance;
static int EditReachedByF1;

static WNDPROC EditProc;
LRESULT CALLBACK EditSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_KEYDOWN && GET_WM_KEYDOWN_VK(wParam, lParam) == VK_F1)
        EditReachedByF1 = 1;
    return CallWindowProc(EditProc, hwnd, msg, wParam, lParam);
}

BOOL CALLBACK SmokeDialog(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == HelpMessage && HelpMessage != 0) {
        EndDialog(hDlg, 42); /* F1 reached the dialog through the hook */
        return TRUE;
    }
    switch (message) {
    case WM_INITDIALOG: {
        HWND edit = GetDlgItem(hDlg, 101);
        DialogWindow = hDlg;
        EditParent = GetWindowParent16(edit);
        EditInstance = GetWindowInstance16(edit);
        EditProc = (WNDPROC)SetWindowLongPtrA(edit, GWLP_WNDPROC, (LONG_PTR)EditSpy);
        /* F1 in the edit control, through the dialog's own message loop */
        PostMessage(edit, WM_KEYDOWN, VK_F1, 0x003B0001L);
        return TRUE;
    }
    case WM_COMMAND:
        if (GET_WM_COMMAND_ID(wParam, lParam) == IDCANCEL)
            EndDialog(hDlg, 0);
        return FALSE;
    }
    return FALSE;
}

/* ---- A window procedure reading WM_COMMAND through the crackers --------------------------------- */
static UINT SeenId, SeenCmd;
static HWND SeenControl;

LRESULT CALLBACK SmokeWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND) {
        SeenId = GET_WM_COMMAND_ID(wParam, lParam);
        SeenCmd = GET_WM_COMMAND_CMD(wParam, lParam);
        SeenControl = GET_WM_COMMAND_HWND(wParam, lParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

/* The profile checks' own section and keys: the layer's behaviour, not the saver's names. */
#define SMOKE_SECTION "Smoke.Profile"

static void CheckProfile(void)
{
    char appData[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("APPDATA", appData, sizeof appData);
    Check(n > 0 && n < sizeof appData, "APPDATA is set");
    char expected[MAX_PATH];
    wsprintf(expected, "%s\\Orvanel\\control.ini", appData);
    DeleteFileA(expected);

    Check(GetPrivateProfileInt(SMOKE_SECTION, "Delay", 30, "control.ini") == 30,
          "a missing per-user control.ini reads the default");
    WritePrivateProfileString(SMOKE_SECTION, "Delay", "15", "CONTROL.INI");
    WritePrivateProfileString(SMOKE_SECTION, "Entry2", "", "control.ini");
    Check(GetFileAttributesA(expected) != INVALID_FILE_ATTRIBUTES,
          "a bare control.ini is written to %APPDATA%\\Orvanel\\control.ini");
    Check(GetPrivateProfileInt(SMOKE_SECTION, "Delay", 30, "control.ini") == 15,
          "the value reads back from the per-user file");
    char value[50];
    GetPrivateProfileString(SMOKE_SECTION, "Entry2", "none", value, sizeof value, "Control.Ini");
    Check(value[0] == '\0', "an empty value stays a present key");
    GetPrivateProfileString(SMOKE_SECTION, "Entry3", "none", value, sizeof value, "control.ini");
    Check(lstrcmp(value, "none") == 0, "a missing key gives the default");
    WritePrivateProfileString(SMOKE_SECTION, "Delay", "65541", "control.ini");
    Check(GetPrivateProfileInt(SMOKE_SECTION, "Delay", 30, "control.ini") == 5,
          "an integer reads as the 16-bit value of Windows 3.1");

    // An editor's byte-order mark hides no section, and a write keeps it and that one section.
    HANDLE f = CreateFileA(expected, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    static const char withMark[] = "\xEF\xBB\xBF[" SMOKE_SECTION "]\r\nFlag=1\r\n";
    DWORD written = 0;
    WriteFile(f, withMark, sizeof withMark - 1, &written, NULL);
    CloseHandle(f);
    Check(GetPrivateProfileInt(SMOKE_SECTION, "Flag", 0, "control.ini") == 1,
          "a byte-order mark before the first section hides nothing");
    WritePrivateProfileString(SMOKE_SECTION, "Delay", "20", "control.ini");
    char bytes[512] = "";
    f = CreateFileA(expected, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD got = 0;
    ReadFile(f, bytes, sizeof bytes - 1, &got, NULL);
    CloseHandle(f);
    bytes[got] = '\0';
    int sections = 0;
    for (const char* at = bytes; (at = strstr(at, "[" SMOKE_SECTION "]")) != NULL; ++at)
        ++sections;
    Check(memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 && sections == 1 &&
              GetPrivateProfileInt(SMOKE_SECTION, "Delay", 30, "control.ini") == 20,
          "a write keeps the byte-order mark and the one section");

    char other[MAX_PATH];
    GetCurrentDirectoryA(sizeof other, other);
    lstrcat(other, "\\other.ini");
    DeleteFileA(other);
    WritePrivateProfileString("S", "K", "1", other);
    Check(GetFileAttributesA(other) != INVALID_FILE_ATTRIBUTES, "a file with a directory is left where it is named");
    DeleteFileA(other);
}

static void CheckDialogAndHook(HINSTANCE hInstance)
{
    HelpMessage = RegisterWindowMessage("ScreenSaver.SMOKE");
    Check(HelpMessage != 0, "RegisterWindowMessage");
    FARPROC hookInstance = MakeProcInstance(PROC_AS(FARPROC, HelpHook), hInstance);
    PreviousHook = SetWindowsHook(WH_MSGFILTER, PROC_AS(HOOKPROC, hookInstance));
    Check(PreviousHook != NULL, "SetWindowsHook installs a message-filter hook");

    FARPROC dialogInstance = MakeProcInstance(PROC_AS(FARPROC, SmokeDialog), hInstance);
    int result = DialogBox(hInstance, MAKEINTRESOURCE(1), NULL, PROC_AS(DLGPROC, dialogInstance));
    FreeProcInstance(dialogInstance);
    Check(result == 42, "F1 in a dialog's edit control is turned into the help message for the dialog");
    Check(!EditReachedByF1, "the F1 key-down never reaches the edit control");
    Check(EditParent != NULL && EditParent == DialogWindow, "GetWindowParent16 gives the dialog");
    Check(EditInstance == hInstance, "GetWindowInstance16 gives the instance");
    Check(HookCalls > 0, "the hook was called in the dialog's modal loop");

    UnhookWindowsHook(WH_MSGFILTER, PROC_AS(HOOKPROC, hookInstance));
    FreeProcInstance(hookInstance);
    int before = HookCalls;
    MSG msg = {};
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F1;
    CallMsgFilter(&msg, MSGF_DIALOGBOX);
    Check(HookCalls == before, "UnhookWindowsHook removes the hook");
}

static void CheckCrackersAndWindowWords(HINSTANCE hInstance)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = SmokeWindow;
    wc.hInstance = hInstance;
    wc.lpszClassName = "SmokeWindow";
    RegisterClass(&wc);
    HWND top = CreateWindow("SmokeWindow", "", WS_POPUP, 0, 0, 50, 50, NULL, NULL, hInstance, NULL);
    HWND child = CreateWindow("Button", "x", WS_CHILD, 0, 0, 10, 10, top, (HMENU)(UINT_PTR)77, hInstance, NULL);
    Check(top != NULL && child != NULL, "windows made");
    Check(WORD_HANDLE(HWND, GetWindowWord(child, GWW_HWNDPARENT)) == top, "GetWindowWord(GWW_HWNDPARENT)");
    Check(WORD_HANDLE(HINSTANCE, GetWindowWord(child, GWW_HINSTANCE)) == hInstance, "GetWindowWord(GWW_HINSTANCE)");
    Check(GetWindowWord(child, GWW_ID) == 77, "GetWindowWord(GWW_ID)");

    SendMessage(top, WM_COMMAND, GET_WM_COMMAND_MPS(1003, child, EN_CHANGE));
    Check(SeenId == 1003 && SeenCmd == EN_CHANGE && SeenControl == child, "WM_COMMAND crackers round-trip");
    Check(WORD_HANDLE(HWND, HANDLE_WPARAM(child)) == child, "a handle survives a WPARAM");
    Check(WORD_HANDLE(HWND, HANDLE_WORD(top)) == top, "HANDLE_WORD and WORD_HANDLE round-trip");

    char text[16] = "";
    SendMessage(child, WM_GETTEXT, sizeof text, PTR_LPARAM(text));
    Check(lstrcmp(LPARAM_PTR(LPSTR, PTR_LPARAM(text)), "x") == 0, "a buffer passed through PTR_LPARAM");

    HDC screen = GetDC(top);
    HDC memory = CreateCompatibleDC(screen);
    MoveTo(memory, 12, 34);
    DWORD previous = MoveTo(memory, 5, 6);
    Check(LOWORD(previous) == 12 && HIWORD(previous) == 34, "MoveTo returns the previous position packed");
    DWORD now = GetCurrentPosition(memory);
    Check(LOWORD(now) == 5 && HIWORD(now) == 6, "GetCurrentPosition");
    DeleteDC(memory);
    ReleaseDC(top, screen);
    DestroyWindow(top);
}

static void CheckKernel(void)
{
    static BYTE block[0x20000];
    BYTE _huge* p = (BYTE _huge*)block;
    Check((BYTE*)HugeStep(p, 0x10010) == block + 0x10010, "HugeStep crosses 64 KB by plain arithmetic");
    char word[] = "abc";
    AnsiUpper(word);
    Check(lstrcmp(word, "ABC") == 0, "AnsiUpper");
    char text[80];
    static char name[] = "pic.bmp";
    wsprintf(text, "check '%ls' and %s, %u%%", (LPSTR)name, (LPSTR)"path", (UINT)65535);
    Check(lstrcmp(text, "check 'pic.bmp' and path, 65535%") == 0, "wsprintf takes \"%ls\" as an ANSI string");
    DWORD t = GetCurrentTime();
    Check(t - GetTickCount() + 1000 < 2000, "GetCurrentTime is the tick count");
}

// A second copy, started while this one runs: it reports hPrevInstance by its exit code.
static int RunChild(HINSTANCE hPrevInstance)
{
    return hPrevInstance != NULL ? 3 : 4;
}

static HANDLE StartSelf(const char* arguments)
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, sizeof path);
    char command[MAX_PATH + 32];
    wsprintf(command, "\"%s\" %s", path, arguments);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return NULL;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

/* One of three writers of 100 keys each into the settings file at the same time. */
static int RunWriter(char which)
{
    for (int k = 0; k < 100; ++k) {
        char key[16];
        wsprintf(key, "W%cK%d", which, k);
        WritePrivateProfileString("Writers", key, key, "control.ini");
    }
    return 0;
}

// Values read back as they were written, quotes included (Windows alone would strip a pair).
static void CheckRawValues(void)
{
    char appData[MAX_PATH];
    GetEnvironmentVariableA("APPDATA", appData, sizeof appData);
    char expected[MAX_PATH];
    wsprintf(expected, "%s\\Orvanel\\control.ini", appData);
    DeleteFileA(expected);
    char value[50];
    DWORD written = 0;
    HANDLE f;
    static const struct {
        const char* key;
        const char* stored;
    } quoted[] = {
        {"Password", "'LZ'"}, {"Other", "\"!\""}, {"One", "'"}, {"Pair", "''"}, {"Mixed", "'A\""},
        {"Inner", "a\"b\"c"}, {"Plain", "kiC"},
    };
    for (const auto& c : quoted)
        WritePrivateProfileString("ScreenSaver", c.key, c.stored, "control.ini");
    for (const auto& c : quoted) {
        char read[32] = "?";
        int length = GetPrivateProfileString("ScreenSaver", c.key, "", read, sizeof read, "control.ini");
        char what[96];
        wsprintf(what, "the stored value %s reads back unchanged", c.stored);
        Check(lstrcmp(read, c.stored) == 0 && length == lstrlen(c.stored), what);
    }
    char small[3];
    Check(GetPrivateProfileString("ScreenSaver", "password", "", small, sizeof small, "control.ini") == 2 &&
              lstrcmp(small, "'L") == 0,
          "a key in another letter case is found, and a long value is cut to the buffer");
    Check(GetPrivateProfileString("ScreenSaver", "Missing", "'d'", value, sizeof value, "control.ini") == 3 &&
              lstrcmp(value, "'d'") == 0,
          "a missing key gives the default as it is");
    Check(GetPrivateProfileString("No such section", "Password", "none", value, sizeof value, "control.ini") == 4 &&
              lstrcmp(value, "none") == 0,
          "a missing section gives the default");
    f = CreateFileA(expected, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    static const char spaced[] = "[ScreenSaver]\r\n  Password =  \"!\"  \r\nPassword=second\r\n";
    WriteFile(f, spaced, sizeof spaced - 1, &written, NULL);
    CloseHandle(f);
    GetPrivateProfileString("ScreenSaver", "Password", "", value, sizeof value, "control.ini");
    Check(lstrcmp(value, "\"!\"") == 0, "blanks around a key and its value go, the first of two keys counts");
    DeleteFileA(expected);

}

static void CheckConcurrentWriters(void)
{
    WritePrivateProfileString("Writers", NULL, NULL, "control.ini");
    HANDLE writers[3];
    for (int w = 0; w < 3; ++w) {
        char arguments[16];
        wsprintf(arguments, "writer %c", '0' + w);
        writers[w] = StartSelf(arguments);
    }
    WaitForMultipleObjects(3, writers, TRUE, 120000);
    for (HANDLE h : writers)
        if (h != NULL)
            CloseHandle(h);
    int found = 0;
    for (int w = 0; w < 3; ++w)
        for (int k = 0; k < 100; ++k) {
            char key[16], value[16];
            wsprintf(key, "W%cK%d", '0' + w, k);
            GetPrivateProfileString("Writers", key, "", value, sizeof value, "control.ini");
            found += lstrcmp(value, key) == 0;
        }
    printf("     %d of 300 keys written at once are there\n", found);
    Check(found == 300, "three processes writing 100 keys each at once lose none");
    Check(GetPrivateProfileInt(SMOKE_SECTION, "Delay", 30, "control.ini") == 20, "the other section is kept");
    WritePrivateProfileString("Writers", NULL, NULL, "control.ini");
}

static DWORD RunSelf(const char* arguments)
{
    HANDLE process = StartSelf(arguments);
    if (process == NULL)
        return 0xFFFF;
    WaitForSingleObject(process, 30000);
    DWORD code = 0xFFFF;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow)
{
    if (lstrcmpi(lpszCmdLine, "child") == 0)
        return RunChild(hPrevInstance);
    if (strncmp(lpszCmdLine, "writer ", 7) == 0)
        return RunWriter(lpszCmdLine[7]);
    if (lpszCmdLine[0] != '\0')
        return 55; /* "/p" must never get here */

    Check(hPrevInstance == NULL, "the first instance has no previous instance");
    CheckProfile();
    CheckConcurrentWriters();
    CheckRawValues();
    CheckKernel();
    CheckCrackersAndWindowWords(hInstance);
    CheckDialogAndHook(hInstance);
    Check(RunSelf("child") == 3, "a second instance sees hPrevInstance nonzero");
    Check(RunSelf("/p 1234") == 0, "\"/p <window>\" without such a window ends quietly with 0");
    Check(RunSelf("/P") == 0, "\"/P\" ends quietly with 0");
    printf("%d failed\n", failures);
    fflush(stdout);
    return failures;
}
