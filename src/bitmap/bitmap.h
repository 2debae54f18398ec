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

/* The loader's own state (loader.cpp). */
#define CURRENT_NAME_SIZE 128
#define LOAD_MESSAGE_SIZE 125 /* the longest message with the longest name, and the NUL */
extern int16_t NextSlot;
extern char CurrentFileName[CURRENT_NAME_SIZE];
extern char LoadMessage[LOAD_MESSAGE_SIZE];
extern WORD ColourCount;

/* The loader's failure texts; "%ls" takes the file's name. */
extern const char OpenFailedText[];
extern const char NotBitmapText[];
extern const char ShortHeaderText[];
extern const char BadHeaderText[];
extern const char ReallocFailedText[];

int LoadNextBitmap(HWND hwnd);
DWORD ReadLarge(HFILE file, void _huge* destination, DWORD count);
void ReportLoadFailure(HWND hwnd, LPCSTR format);

HPALETTE CreateDibPalette(LPBITMAPINFO dib);
HGLOBAL CreateIndexTable(LPBITMAPINFO dib);

void ShowBitmap(HWND hwnd);
void LineWipe(HWND hwnd, HDC hdc);

/* The renderer's pseudo-random generator, one 32-bit state for the program. */
void SeedRandom(WORD seed);
WORD NextRandom(void);

/* The five reveals, by number; each copies strips of OffscreenDC to the window DC. */
#define REVEAL_COUNT 5
void RevealFromBothEdges(HDC hdc, int16_t w, int16_t h, int16_t xoff, int16_t yoff);
void RevealLeftToRight(HDC hdc, int16_t w, int16_t h, int16_t xoff, int16_t yoff);
void RevealRightToLeft(HDC hdc, int16_t w, int16_t h, int16_t xoff, int16_t yoff);
void RevealTopToBottom(HDC hdc, int16_t w, int16_t h, int16_t xoff, int16_t yoff);
void RevealBottomToTop(HDC hdc, int16_t w, int16_t h, int16_t xoff, int16_t yoff);

#endif
