/* The picture's own palette, and the table of palette indices that stands in for its colours
 * when the picture is converted with DIB_PAL_COLORS. */
#include "bitmap/bitmap.h"

HPALETTE ImagePalette;
HGLOBAL IndexTable;

#define PALETTE_VERSION 0x300
#define HEADER_COPY_SIZE 40

HPALETTE CreateDibPalette(LPBITMAPINFO dib)
{
    LPBITMAPINFOHEADER header = &dib->bmiHeader;
    WORD count = LOWORD(header->biClrUsed);
    BYTE FAR* colours = (BYTE FAR*)dib + header->biSize;
    HLOCAL block;
    LPLOGPALETTE logPalette;
    HPALETTE palette;
    WORD i;

    /* The record's size is a 16-bit number: a count whose record would not fit (the loader
     * never lets one through) is refused rather than allocated short. */
    if (count > (0xFFFF - 8) / 4)
        return 0;

    block = LocalAlloc(LMEM_FIXED, (UINT)(8 + 4 * count));
    if (block == 0)
        return 0;
    logPalette = (LPLOGPALETTE)LocalLock(block);
    if (logPalette == NULL) {
        LocalFree(block);
        return 0;
    }

    logPalette->palVersion = PALETTE_VERSION;
    logPalette->palNumEntries = count;
    for (i = 0; i < count; i++) {
        LPRGBQUAD quad = (LPRGBQUAD)(colours + 4 * (DWORD)i);
        logPalette->palPalEntry[i].peRed = quad->rgbRed;
        logPalette->palPalEntry[i].peGreen = quad->rgbGreen;
        logPalette->palPalEntry[i].peBlue = quad->rgbBlue;
        logPalette->palPalEntry[i].peFlags = 0;
    }

    palette = CreatePalette(logPalette);
    LocalUnlock(block);
    LocalFree(block);
    return palette;
}

HGLOBAL CreateIndexTable(LPBITMAPINFO dib)
{
    LPBITMAPINFOHEADER header = &dib->bmiHeader;
    WORD count = LOWORD(header->biClrUsed);
    HGLOBAL block;
    BYTE FAR* table;
    BYTE FAR* indices;
    WORD i;

    block = GlobalAlloc(GMEM_MOVEABLE, header->biSize + 2 * header->biClrUsed);
    if (block == 0)
        return 0;
    table = (BYTE FAR*)GlobalLock(block);
    if (table == NULL) {
        GlobalFree(block);
        return 0;
    }

    for (i = 0; i < HEADER_COPY_SIZE; i++)
        table[i] = ((BYTE FAR*)dib)[i];
    /* Written a byte at a time, low byte first: a header of odd length puts the words on odd
     * addresses. */
    indices = table + ((LPBITMAPINFOHEADER)table)->biSize;
    for (i = 0; i < count; i++) {
        indices[2 * (DWORD)i] = LOBYTE(i);
        indices[2 * (DWORD)i + 1] = HIBYTE(i);
    }

    GlobalUnlock(block);
    return block;
}
