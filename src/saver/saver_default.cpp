/* The saver window's default behaviour: what ends the saver (keys, buttons, cursor travel of
 * more than 3 pixels), the hidden cursor, and the close sequence with its password check. */
#include "saver/saver.h"

#include "password/password.h"
#include "startup/startup.h"

POINT MouseOrigin;
int16_t MouseOriginValid;
int16_t ClosingInProgress;

#define TRAVEL_ALLOWED 3

/* Asks for the password when protection is on; further requests while the prompt is up do
 * nothing. */
static LRESULT CloseSequence(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (ClosingInProgress)
        return 0;
    ClosingInProgress = 1;
    if (ConfirmCloseWithPassword(SaverWindow)) {
        PostMessage(hwnd, WM_CLOSE, 0, 0);
    } else {
        ClosingInProgress = 0;
        SetFocus(hwnd);
        if (msg == WM_MOUSEMOVE)
            MouseOriginValid = 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

/* Travel is measured from the origin taken at the first test, so small moves add up. */
static LRESULT MovementTest(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    POINT position;
    int16_t dx, dy, travel;

    if (!MouseOriginValid) {
        GetCursorPos(&MouseOrigin);
        MouseOriginValid = 1;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    GetCursorPos(&position);
    dx = (int16_t)(position.x - MouseOrigin.x);
    if (dx < 0)
        dx = (int16_t)-dx;
    dy = (int16_t)(position.y - MouseOrigin.y);
    if (dy < 0)
        dy = (int16_t)-dy;
    travel = (int16_t)(dx + dy);
    if (travel <= TRAVEL_ALLOWED)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    return CloseSequence(hwnd, msg, wParam, lParam);
}

/* Moves the cursor one pixel up and to the right of where it was, or to the left when it could
 * not move at all (the bottom-right corner). */
static void NudgeCursor(void)
{
    POINT first, moved;
    int16_t finalX;

    GetCursorPos(&first);
    SetCursorPos(first.x + 1, first.y + 1);
    GetCursorPos(&moved);
    if (moved.x != (int16_t)(first.x + 1) && moved.y != (int16_t)(first.y + 1))
        finalX = (int16_t)(first.x - 1);
    else
        finalX = (int16_t)(first.x + 1);
    SetCursorPos(finalX, first.y - 1);
}

LRESULT SaverDefaultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
        if (GET_WM_ACTIVATE_STATE(wParam, lParam) == 0)
            return MovementTest(hwnd, msg, wParam, lParam);
        break;
    case WM_ACTIVATEAPP:
        if (!GET_WM_ACTIVATEAPP_ACTIVE(wParam, lParam))
            return MovementTest(hwnd, msg, wParam, lParam);
        break;
    case WM_SETCURSOR:
        SetCursor(NULL);
        break;
    case WM_NCACTIVATE:
        if (!GET_WM_NCACTIVATE_ACTIVE(wParam, lParam) && !ClosingInProgress)
            return 0;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return CloseSequence(hwnd, msg, wParam, lParam);
    case WM_SYSCOMMAND:
        if (GET_WM_SYSCOMMAND_CMD(wParam, lParam) == SC_SCREENSAVE || GET_WM_SYSCOMMAND_CMD(wParam, lParam) == SC_CLOSE)
            return 0;
        break;
    case WM_MOUSEMOVE:
        return MovementTest(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        NudgeCursor();
        return CloseSequence(hwnd, msg, wParam, lParam);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
