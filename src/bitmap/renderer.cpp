/* The transition renderer: the screen blackened line by line, the picture converted once into an
 * off-screen bitmap, then revealed strip by strip with one of five transitions. */
#include "bitmap/bitmap.h"

#include "saver/saver.h"

HDC OffscreenDC;
HBITMAP OffscreenBitmap;

static DWORD RandomState;

void SeedRandom(WORD seed)
{
    RandomState = seed;
}

WORD NextRandom(void)
{
    RandomState = RandomState * 214013UL + 2531011UL;
    return (WORD)((RandomState >> 16) & 0x7FFF);
}

void LineWipe(HWND hwnd, HDC hdc)
{
    RECT client;
    int16_t x;

    GetClientRect(hwnd, &client);
    MoveTo(hdc, client.left, client.top);
    for (x = client.left; x < client.right;) {
        LineTo(hdc, x, client.bottom);
        x++;
        MoveTo(hdc, x, client.top);
    }
}

static void CopyColumn(HDC hdc, int16_t c, int16_t x, int16_t y, int16_t h)
{
    BitBlt(hdc, x, y, 1, h, OffscreenDC, c, 0, SRCCOPY);
}

/* Rows are copied twice in succession; that is the pace of a row reveal. */
static void CopyRow(HDC hdc, int16_t r, int16_t x, int16_t y, int16_t w)
{
    BitBlt(hdc, x, y, w, 1, OffscreenDC, 0, r, SRCCOPY);
    BitBlt(hdc, x, y, w, 1, OffscreenDC, 0, r, SRCCOPY);
}

/* A narrow picture is placed at (xoff, yoff); a wide one (w >= ScreenWidth) at (0, 0). */
static int16_t IsNarrow(int16_t w)
{
    return w < ScreenWidth;
}

void RevealFromBothEdges(HDC hdc, int16_t w, int16_t h, int16_t xoff, int16_t yoff)
{
    int16_t k;
    int16_t n;

    if (IsNarrow(w)) {
        n = (int16_t)(xoff >= w ? 0 : w - xoff);
        for (k = 0; k < n; k++) {
            CopyColumn(hdc, k, (int16_t)(xoff + k), yoff, h);
            CopyColumn(hdc, (int16_t)(w - 1 - k), (int16_t)(xoff + w - 1 - k), yoff, h);
        }
        BitBlt(hdc, xoff, yoff, w, h, OffscreenDC, 0, 0, SRCCOPY);
    } else {
        for (k = 0; k < w; k++) {
            CopyColumn(hdc, k, k, 0, h);
            if (k < ScreenWidth)
                CopyColumn(hdc, (int16_t)(ScreenWidth - 1 - k), (int16_t)(ScreenWidth - 1 - k), 0, h);
        }
    }
}

void RevealLeftToRight(HDC hdc, int16_t w, int16_t h, int16_t xoff, int16_t yoff)
{
    int16_t c;

    if (IsNarrow(w))
        for (c = 0; c < w; c++)
            CopyColumn(hdc, c, (int16_t)(xoff + c), yoff, h);
    else
        for (c = 0; c < w; c++)
            CopyColumn(hdc, c, c, 0, h);
}

void RevealRightToLeft(HDC hdc, int16_t w, int16_t h, int16_t xoff, int16_t yoff)
{
    int16_t c;

    if (IsNarrow(w))
        for (c = (int16_t)(w - 1); c >= 0; c--)
            CopyColumn(hdc, c, (int16_t)(xoff + c), yoff, h);
    else
        for (c = (int16_t)(ScreenWidth - 1); c >= 0; c--)
            CopyColumn(hdc, c, c, 0, h);
}

void RevealTopToBottom(HDC hdc, int16_t w, int16_t h, int16_t xoff, int16_t yoff)
{
    int16_t r;

    if (IsNarrow(w))
        for (r = 0; r < h; r++)
            CopyRow(hdc, r, xoff, (int16_t)(yoff + r), w);
    else
        for (r = 0; r < h; r++)
            CopyRow(hdc, r, 0, r, w);
}

void RevealBottomToTop(HDC hdc, int16_t w, int16_t h, int16_t xoff, int16_t yoff)
{
    int16_t r;

    if (IsNarrow(w))
        for (r = (int16_t)(h - 1); r >= 0; r--)
            CopyRow(hdc, r, xoff, (int16_t)(yoff + r), w);
    else
        for (r = (int16_t)(h - 1); r >= 0; r--)
            CopyRow(hdc, r, 0, r, w);
}

const REVEALPROC Reveals[REVEAL_COUNT] = {
    RevealFromBothEdges, RevealLeftToRight, RevealRightToLeft, RevealTopToBottom, RevealBottomToTop,
};

/* The palette failures: the timer goes first, so that no tick starts another load while the box
 * waits and this call still holds the DC and the buffer. */
static void ShowPaletteFailure(HWND hwnd, LPCSTR text, LPCSTR caption)
{
    StopSlideTimer(hwnd);
    MessageBox(hwnd, text, caption, MB_ICONHAND | MB_OK);
}

BOOL BeginShow(HWND hwnd, LPSHOWSTRUCT show)
{
    show->hdc = GetDC(hwnd);
    show->dib = (BYTE FAR*)GlobalLock(DibBuffer);
    if (show->dib == NULL) {
        ReleaseDC(hwnd, show->hdc);
        return FALSE;
    }
    show->keptPalette = 0;
    show->keptBitmap = 0;
    show->paletteSelected = 0;
    show->tableLocked = 0;
    show->offscreenMade = 0;
    return TRUE;
}

BOOL ConvertBitmap(HWND hwnd, LPSHOWSTRUCT show)
{
    LPBITMAPINFOHEADER header;
    LPBITMAPINFO info;
    UINT colourUse;

    header = (LPBITMAPINFOHEADER)show->dib;
    info = (LPBITMAPINFO)show->dib;
    colourUse = DIB_RGB_COLORS;
    if (header->biClrUsed != 0) {
        if (ImagePalette == 0)
            ImagePalette = CreateDibPalette((LPBITMAPINFO)show->dib);
        if (ImagePalette == 0) {
            ShowPaletteFailure(hwnd, "Can't create palette", "Error Creating Palette");
            return FALSE;
        }
        show->keptPalette = SelectPalette(show->hdc, ImagePalette, FALSE);
        show->paletteSelected = 1;
        RealizePalette(show->hdc);

        if (header->biBitCount != 24) {
            if (IndexTable == 0)
                IndexTable = CreateIndexTable((LPBITMAPINFO)show->dib);
            if (IndexTable == 0) {
                ShowPaletteFailure(hwnd, "Can't create Indexed color table", "Error creating color table");
                /* This path releases the DC with the picture's palette still selected. */
                show->paletteSelected = 0;
                return FALSE;
            }
            info = (LPBITMAPINFO)GlobalLock(IndexTable);
            show->tableLocked = 1;
            colourUse = DIB_PAL_COLORS;
        }
    }

    show->w = (int16_t)LOWORD(header->biWidth);
    show->h = (int16_t)LOWORD(header->biHeight);

    OffscreenDC = CreateCompatibleDC(show->hdc);
    OffscreenBitmap = CreateCompatibleBitmap(show->hdc, show->w, show->h);
    SetDIBits(show->hdc, OffscreenBitmap, 0, (UINT)show->h, show->dib + BitsOffset, info, colourUse);
    show->keptBitmap = (HBITMAP)SelectObject(OffscreenDC, (HGDIOBJ)OffscreenBitmap);
    show->offscreenMade = 1;

    show->xoff = (int16_t)((ScreenWidth - show->w) / 2);
    show->yoff = (int16_t)(show->h < ScreenHeight ? (ScreenHeight - show->h) / 2 : 0);
    return TRUE;
}

/* The generator is seeded from the clock for every picture and drawn once. */
WORD PickReveal(void)
{
    SeedRandom(LOWORD(GetCurrentTime()));
    return (WORD)(NextRandom() % REVEAL_COUNT);
}

void RevealBitmap(HWND hwnd, LPSHOWSTRUCT show, WORD reveal)
{
    Reveals[reveal](show->hdc, show->w, show->h, show->xoff, show->yoff);
    UpdateWindow(hwnd);
}

void EndShow(HWND hwnd, LPSHOWSTRUCT show)
{
    if (show->offscreenMade) {
        SelectObject(OffscreenDC, (HGDIOBJ)show->keptBitmap);
        DeleteObject((HGDIOBJ)OffscreenBitmap);
        OffscreenBitmap = 0;
    }

    if (show->paletteSelected)
        SelectPalette(show->hdc, show->keptPalette, FALSE);
    if (show->tableLocked)
        GlobalUnlock(IndexTable);

    GlobalUnlock(DibBuffer);
    if (show->offscreenMade) {
        DeleteDC(OffscreenDC);
        OffscreenDC = 0;
    }
    ReleaseDC(hwnd, show->hdc);
}

void ShowBitmap(HWND hwnd)
{
    SHOWSTRUCT show;

    if (!BeginShow(hwnd, &show))
        return;
    LineWipe(hwnd, show.hdc);
    if (ConvertBitmap(hwnd, &show))
        RevealBitmap(hwnd, &show, PickReveal());
    EndShow(hwnd, &show);
}
