/* The slideshow window: the black screen with the title banner, a new picture on every tick of
 * SLIDE_TIMER_ID, and the release of what the window holds. */
#include "saver/saver.h"

#include "bitmap/bitmap.h"
#include "settings/settings.h"
#include "startup/startup.h"

int16_t ScreenWidth;
int16_t ScreenHeight;
UINT SlideTimer;
int16_t ImageLoaded;
HBITMAP BannerBitmap;

#define DIB_BUFFER_START_SIZE 1064 /* the 40-byte header and 256 colours */

static void SaverCreate(HWND hwnd)
{
    LoadStrings();
    ReadSettings();
    DibBuffer = GlobalAlloc(GMEM_MOVEABLE, DIB_BUFFER_START_SIZE);
    ScreenWidth = (int16_t)GetSystemMetrics(SM_CXSCREEN);
    ScreenHeight = (int16_t)GetSystemMetrics(SM_CYSCREEN);
    SlideTimer = SetTimer(hwnd, SLIDE_TIMER_ID, (UINT)(DelaySeconds * 1000U), NULL);
}

static LRESULT SaverEraseBackground(HWND hwnd, HDC hdc)
{
    RECT client;

    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ShowTitleBanner(hwnd);
    return 0;
}

static void SaverDestroy(HWND hwnd)
{
    ReleasePicture();
    StopSlideTimer(hwnd);
    if (DibBuffer != 0) {
        GlobalFree(DibBuffer);
        DibBuffer = 0;
    }
}

LRESULT CALLBACK SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        SaverCreate(hwnd);
        break;
    case WM_ERASEBKGND:
        return SaverEraseBackground(hwnd, GET_WM_ERASEBKGND_HDC(wParam, lParam));
    case WM_TIMER:
        if (AdvanceSlide(hwnd))
            ShowBitmap(hwnd);
        break;
    case WM_DESTROY:
        SaverDestroy(hwnd);
        break;
    }
    return SaverDefaultProc(hwnd, msg, wParam, lParam);
}

/* The previous picture's palette objects go before the next load, so that every picture gets
 * its own. */
void ReleasePicture(void)
{
    if (ImageLoaded == 0)
        return;
    ImageLoaded = 0;
    if (ImagePalette != 0) {
        DeleteObject((HGDIOBJ)ImagePalette);
        ImagePalette = 0;
    }
    if (IndexTable != 0) {
        GlobalFree(IndexTable);
        IndexTable = 0;
    }
}

/* No tick comes any more: the slideshow ends, or a failure is on the screen. */
void StopSlideTimer(HWND hwnd)
{
    if (SlideTimer != 0)
        KillTimer(hwnd, SLIDE_TIMER_ID);
}

int16_t AdvanceSlide(HWND hwnd)
{
    ReleasePicture();
    if (!LoadNextBitmap(hwnd)) {
        StopSlideTimer(hwnd);
        return 0;
    }
    ImageLoaded = 1;
    return 1;
}

int16_t ShowTitleBanner(HWND hwnd)
{
    BITMAP info;
    int16_t x, y;
    HDC hdc;
    HDC memoryDC;
    HBITMAP keptBitmap;

    BannerBitmap = LoadBitmap(AppInstance, "CANDLE");
    if (BannerBitmap == 0)
        return 1;
    GetObject((HGDIOBJ)BannerBitmap, sizeof(BITMAP), &info);
    x = (int16_t)((ScreenWidth - info.bmWidth) / 2);
    y = (int16_t)((ScreenHeight - info.bmHeight) / 2);

    hdc = GetDC(hwnd);
    memoryDC = CreateCompatibleDC(hdc);
    keptBitmap = (HBITMAP)SelectObject(memoryDC, (HGDIOBJ)BannerBitmap);
    BitBlt(hdc, x, y, info.bmWidth, info.bmHeight, memoryDC, 0, 0, SRCCOPY);

    SelectObject(memoryDC, (HGDIOBJ)keptBitmap);
    DeleteObject((HGDIOBJ)BannerBitmap);
    BannerBitmap = 0;
    DeleteDC(memoryDC);
    ReleaseDC(hwnd, hdc);
    return 1;
}
