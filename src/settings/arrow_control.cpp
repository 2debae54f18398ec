/* The spin-arrow control: an up arrow over a down arrow. A click on either half sends the parent
 * the scroll message a scroll bar's arrow would send, and the release ends the scroll. */
#include "settings.h"

static void DrawArrow(HDC hdc, int16_t centreX, int16_t tipY, int16_t height, int16_t step)
{
    int16_t row;

    /* A filled triangle: one horizontal line a row, one pixel wider on each side each row. */
    for (row = 0; row < height; row++) {
        MoveTo(hdc, centreX - row, tipY + row * step);
        LineTo(hdc, centreX + row + 1, tipY + row * step);
    }
}

static void PaintArrows(HWND hwnd)
{
    PAINTSTRUCT ps;
    RECT client;
    HDC hdc;
    int16_t middle, centreX, height;

    hdc = BeginPaint(hwnd, &ps);
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    FrameRect(hdc, &client, (HBRUSH)GetStockObject(BLACK_BRUSH));
    middle = (int16_t)((client.top + client.bottom) / 2);
    MoveTo(hdc, client.left, middle);
    LineTo(hdc, client.right, middle);

    SelectObject(hdc, GetStockObject(BLACK_PEN));
    centreX = (int16_t)((client.left + client.right) / 2);
    height = (int16_t)((middle - client.top) / 3);
    if (height < 1)
        height = 1;
    DrawArrow(hdc, centreX, (int16_t)(client.top + (middle - client.top - height) / 2), height, 1);
    DrawArrow(hdc, centreX, (int16_t)(client.bottom - 1 - (client.bottom - middle - height) / 2), height, -1);
    EndPaint(hwnd, &ps);
}

static void ScrollParent(HWND hwnd, UINT code)
{
    SendMessage(GetParent(hwnd), WM_VSCROLL, GET_WM_VSCROLL_MPS(code, 0, hwnd));
}

static void ArrowButtonDown(HWND hwnd, LPARAM lParam)
{
    RECT client;
    int16_t y = (int16_t)HIWORD(lParam);

    GetClientRect(hwnd, &client);
    SetCapture(hwnd);
    ScrollParent(hwnd, y < (client.top + client.bottom) / 2 ? SB_LINEUP : SB_LINEDOWN);
}

static void ArrowButtonUp(HWND hwnd)
{
    if (GetCapture() != hwnd)
        return;
    ReleaseCapture();
    ScrollParent(hwnd, SB_ENDSCROLL);
}

LRESULT CALLBACK ARROWCONTROLPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        PaintArrows(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ArrowButtonDown(hwnd, lParam);
        return 0;
    case WM_LBUTTONUP:
        ArrowButtonUp(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
