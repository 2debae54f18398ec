/* The bitmap pipeline: loader, palette and colour-index table, transition renderer. */
#ifndef BITMAP_H
#define BITMAP_H

#include "win16.h"

extern HGLOBAL DibBuffer;
extern WORD BitsOffset;
extern HPALETTE ImagePalette;
extern HGLOBAL IndexTable;
extern HDC OffscreenDC;
extern HBITMAP OffscreenBitmap;

int LoadNextBitmap(HWND hwnd);
DWORD ReadLarge(HFILE file, void _huge* destination, DWORD count);
void ReportLoadFailure(HWND hwnd, LPCSTR format);

HPALETTE CreateDibPalette(LPBITMAPINFO dib);
HGLOBAL CreateIndexTable(LPBITMAPINFO dib);

void ShowBitmap(HWND hwnd);
void LineWipe(HWND hwnd, HDC hdc);

#endif
