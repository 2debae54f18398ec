/* The F1 key in any dialog of the program becomes a posted HelpMessage to that dialog. */
#include "startup.h"

/* The dialog a control belongs to: up the parents while the window is a child. */
static HWND DialogOfWindow(HWND window)
{
    while (GetWindowLong(window, GWL_STYLE) & WS_CHILD) {
        HWND parent = GetWindowParent16(window);
        if (!parent)
            break;
        window = parent;
    }
    return window;
}

LRESULT CALLBACK HELPMESSAGEFILTERHOOKFUNCTION(int nCode, WPARAM wParam, LPARAM lParam)
{
    int16_t code = (int16_t)nCode;
    MSG FAR* msg;

    if (code < 0)
        return (LRESULT)DefHookProc(nCode, wParam, lParam, &PreviousHook);
    if (code != MSGF_DIALOGBOX)
        return 0;

    msg = HookMessage(lParam);
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_F1)
        return (LRESULT)DefHookProc(nCode, wParam, lParam, &PreviousHook);

    if (msg->hwnd)
        PostMessage(DialogOfWindow(msg->hwnd), HelpMessage, 0, 0L);
    return 1; /* the key-down is used up here; the control never sees it */
}
