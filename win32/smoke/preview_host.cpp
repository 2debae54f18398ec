// The preview host of the Wine tests: what the Display settings do for a saver's preview. It makes
// a window with one or more 152 x 112 child windows side by side and starts the saver in each as
// "<saver> /p <child>" (or "/p:<child>"), then follows commands on its standard input:
//
//     preview_host <saver> <capture base> <form>...      form: "space" or "colon", one a preview
//
// It prints "preview <i> <window>" as each starts, then "child <i> <ms>" once the saver's process
// has a window inside that child (or "nochild <i>" after 10 s). "destroy <i>" destroys the child
// window and prints "ended <i> <code> <ms>" once the saver has ended (or "running <i>" after 10 s);
// "state <i>" prints "state <i> running" or "state <i> ended <code>"; "quit" ends the host. The saver of preview i gets WIN16_PREVIEW_CAPTURE=<capture base><i>.bmp.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const int kPreviewWidth = 152;
const int kPreviewHeight = 112;
const UINT kCommandMessage = WM_APP + 1;

struct Preview {
    HWND window = nullptr;
    PROCESS_INFORMATION process = {};
};

std::vector<Preview> previews;
HWND topWindow;

struct ChildSearch {
    DWORD process;
    bool found;
};

BOOL CALLBACK FindChildOf(HWND hwnd, LPARAM lParam)
{
    ChildSearch* search = reinterpret_cast<ChildSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->process) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool StartSaver(int i, const char* saver, const char* captureBase, const char* form)
{
    char capture[MAX_PATH];
    wsprintfA(capture, "%s%d.bmp", captureBase, i);
    SetEnvironmentVariableA("WIN16_PREVIEW_CAPTURE", capture);
    char command[MAX_PATH + 64];
    UINT_PTR handle = reinterpret_cast<UINT_PTR>(previews[i].window);
    if (strcmp(form, "colon") == 0)
        wsprintfA(command, "\"%s\" /p:%u", saver, static_cast<unsigned>(handle));
    else
        wsprintfA(command, "\"%s\" /p %u", saver, static_cast<unsigned>(handle));
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &previews[i].process)) {
        printf("nostart %d %lu\n", i, GetLastError());
        return false;
    }
    printf("preview %d %u\n", i, static_cast<unsigned>(handle));
    fflush(stdout);
    DWORD started = GetTickCount();
    while (GetTickCount() - started < 10000) {
        ChildSearch search = {previews[i].process.dwProcessId, false};
        EnumChildWindows(previews[i].window, FindChildOf, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            printf("child %d %lu\n", i, GetTickCount() - started);
            fflush(stdout);
            return true;
        }
        Pump();
        Sleep(10);
    }
    printf("nochild %d\n", i);
    fflush(stdout);
    return false;
}

void WaitForEnd(int i, DWORD started);

void Destroy(int i)
{
    if (i < 0) {
        // Wine waits up to 2 s for the X server to confirm that a top-level window is hidden when
        // no window manager runs; that is Wine's own, before any child is destroyed.
        ShowWindow(topWindow, SW_HIDE);
        DWORD started = GetTickCount();
        DestroyWindow(topWindow);
        topWindow = nullptr;
        for (int k = 0; k < static_cast<int>(previews.size()); ++k) {
            if (previews[k].window != nullptr) {
                previews[k].window = nullptr;
                WaitForEnd(k, started);
            }
        }
        return;
    }
    if (i >= static_cast<int>(previews.size()) || previews[i].window == nullptr)
        return;
    DWORD started = GetTickCount();
    DestroyWindow(previews[i].window);
    previews[i].window = nullptr;
    WaitForEnd(i, started);
}

void WaitForEnd(int i, DWORD started)
{
    while (GetTickCount() - started < 10000) {
        if (WaitForSingleObject(previews[i].process.hProcess, 10) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(previews[i].process.hProcess, &code);
            printf("ended %d %lu %lu\n", i, code, GetTickCount() - started);
            fflush(stdout);
            return;
        }
        Pump();
    }
    printf("running %d\n", i);
    fflush(stdout);
}

void State(int i)
{
    if (i < 0 || i >= static_cast<int>(previews.size()) || previews[i].process.hProcess == nullptr)
        return;
    DWORD code = 0;
    if (WaitForSingleObject(previews[i].process.hProcess, 0) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(previews[i].process.hProcess, &code))
        printf("state %d ended %lu\n", i, code);
    else
        printf("state %d running\n", i);
    fflush(stdout);
}

// Standard input is read on a thread of its own, so that the windows stay answered.
DWORD WINAPI ReadCommands(LPVOID thread)
{
    char line[64];
    while (fgets(line, sizeof line, stdin) != nullptr) {
        int i = -1;
        if (strncmp(line, "destroy top", 11) == 0)
            PostThreadMessageA(*static_cast<DWORD*>(thread), kCommandMessage, 1, -1);
        else if (sscanf(line, "destroy %d", &i) == 1)
            PostThreadMessageA(*static_cast<DWORD*>(thread), kCommandMessage, 1, i);
        else if (sscanf(line, "state %d", &i) == 1)
            PostThreadMessageA(*static_cast<DWORD*>(thread), kCommandMessage, 2, i);
        else if (strncmp(line, "quit", 4) == 0)
            break;
    }
    PostThreadMessageA(*static_cast<DWORD*>(thread), kCommandMessage, 0, 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: preview_host <saver> <capture base> space|colon...\n");
        return 2;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "PreviewHost";
    RegisterClassA(&wc);
    int count = argc - 3;
    RECT frame = {0, 0, count * (kPreviewWidth + 8) + 8, kPreviewHeight + 16};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND top = topWindow = CreateWindowExA(0, "PreviewHost", "Preview host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                               frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    previews.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The Display settings' preview is a static control inside the picture of a monitor.
        previews[i].window = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 8 + i * (kPreviewWidth + 8), 8,
                                             kPreviewWidth, kPreviewHeight, top, nullptr, instance, nullptr);
    }
    for (int i = 0; i < count; ++i)
        StartSaver(i, argv[1], argv[2], argv[3 + i]);

    DWORD thread = GetCurrentThreadId();
    CreateThread(nullptr, 0, ReadCommands, &thread, 0, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == kCommandMessage) {
            if (msg.wParam == 0)
                break;
            if (msg.wParam == 1)
                Destroy(static_cast<int>(msg.lParam));
            else
                State(static_cast<int>(msg.lParam));
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    for (Preview& p : previews) {
        if (p.window != nullptr)
            DestroyWindow(p.window);
    }
    if (topWindow != nullptr)
        DestroyWindow(topWindow);
    for (Preview& p : previews) {
        if (p.process.hProcess != nullptr) {
            WaitForSingleObject(p.process.hProcess, 5000);
            CloseHandle(p.process.hProcess);
            CloseHandle(p.process.hThread);
        }
    }
    return 0;
}
