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

/* ShowBitmap in its steps, for one picture:
 *   BeginShow      the window's DC and the locked DibBuffer
 *   LineWipe       the window blackened line by line
 *   ConvertBitmap  the palette realised, the picture converted into OffscreenBitmap in OffscreenDC
 *   RevealBitmap   the picture copied strip by strip with one of the reveals
 *   EndShow        everything released, the palette objects kept
 * EndShow ends every show BeginShow began, also when ConvertBitmap failed (it said so and
 * stopped the slideshow). */
typedef struct tagSHOWSTRUCT {
    HDC hdc;                 /* the window's DC, from GetDC */
    BYTE FAR* dib;           /* DibBuffer, locked */
    HPALETTE keptPalette;    /* what ImagePalette replaced in hdc */
    HBITMAP keptBitmap;      /* what OffscreenBitmap replaced in OffscreenDC */
    int16_t paletteSelected; /* keptPalette goes back into hdc at the end */
    int16_t tableLocked;     /* IndexTable is locked */
    int16_t offscreenMade;   /* OffscreenDC and OffscreenBitmap were made */
    int16_t w, h;            /* the picture's size */
    int16_t xoff, yoff;      /* where a narrow picture lands */
} SHOWSTRUCT, FAR* LPSHOWSTRUCT;

void ShowBitmap(HWND hwnd);
BOOL BeginShow(HWND hwnd, LPSHOWSTRUCT show);
void LineWipe(HWND hwnd, HDC hdc);
BOOL ConvertBitmap(HWND hwnd, LPSHOWSTRUCT show);
WORD PickReveal(void);
void RevealBitmap(HWND hwnd, LPSHOWSTRUCT show, WORD reveal);
void EndShow(HWND hwnd, LPSHOWSTRUCT show);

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
typedef void (*REVEALPROC)(HDC hdc, int16_t w, int16_t h, int16_t xoff, int16_t yoff);
extern const REVEALPROC Reveals[REVEAL_COUNT];

#endif
