/*
 * win16_gdi.h: GDI's part of the Windows 3.1 API (platform/gdi implements it).
 *
 * DCs, bitmaps and DIBs, palettes, brushes, pens, fonts and text, and the few drawing and
 * loading calls that USER exported on Windows 3.1 but that work on a DC or a GDI object alone.
 */
#ifndef WIN16_GDI_H
#define WIN16_GDI_H

#ifdef _WIN32
#include "win16_win32.h"
#else

#include "win16_base.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Colours ---------------------------------------------------------------------------------- */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
/* The 1 in the top byte marks an index into the DC's palette, not a colour, so PALETTEINDEX(5) is
   0x01000005. The WORD cast keeps a large index out of that byte. */
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
/* Red is the lowest byte of a COLORREF: RGB(0x12, 0x34, 0x56) is 0x00563412. Applied to a
   PALETTEINDEX value, these macros return pieces of the index, not colours. */
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

/* ---- Records ---------------------------------------------------------------------------------- */
#pragma pack(push, 2)
/* The 14-byte BITMAP record of Windows 3.1; bmBits is a far pointer there, a 32-bit value here. */
typedef struct tagBITMAP {
    int16_t bmType;
    int16_t bmWidth;
    int16_t bmHeight;
    int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    /* Packing to 2 puts this at offset 10 and gives the 14 bytes. Natural alignment would move it
       to 12 and make the record 16. A 64-bit host pointer does not fit here. */
    DWORD bmBits;
} BITMAP, FAR* LPBITMAP;

/* This needs the 2-byte packing to match the start of a .BMP file: bfSize lies at offset 2 and the
   record is 14 bytes. Without it bfSize would move to 4, and a header read straight from disk
   would be misparsed. */
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER, FAR* LPBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    /* A positive height means the bottom row is stored first. DIB rows are padded to 4 bytes, so 5
       pixels at 8 bits take 8 bytes. */
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    /* Zero stands for the full table of the bit depth, for example 256 colours at 8 bits, so don't
       take it as an empty table. */
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, FAR* LPBITMAPINFOHEADER;

/* The older DIB header, 12 bytes against 40 for BITMAPINFOHEADER; the leading size field tells
   them apart. Its colour table has 3-byte entries, so RGBQUAD does not fit it. */
typedef struct tagBITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
} BITMAPCOREHEADER;

/* Blue comes first here, while PALETTEENTRY starts with red. Convert between them field by field,
   as a block copy would swap red and blue. */
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, FAR* LPRGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    /* Declared with one entry but used as a table of variable length. A 256-colour DIB needs 40 +
       256 * 4 = 1064 bytes, not sizeof(BITMAPINFO). With DIB_PAL_COLORS the table holds 16-bit
       palette indices instead. */
    RGBQUAD bmiColors[1];
} BITMAPINFO, FAR* LPBITMAPINFO;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, FAR* LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    /* sizeof(LOGPALETTE) already counts one entry, so 256 entries take 8 + 255 * 4 = 1028 bytes. */
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, FAR* LPLOGPALETTE;

/* Outside the packed block, so the 32-bit colour is normally aligned to offset 4, after two bytes
   of padding. Fill it by field, not from a packed 16-bit image. */
typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int16_t lbHatch;
} LOGBRUSH, FAR* LPLOGBRUSH;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    /* Only x gives the width; y is ignored. */
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, FAR* LPLOGPEN;

#define LF_FACESIZE 32
typedef struct tagLOGFONT {
    /* The sign matters: a positive height is that of the character cell, a negative one that of
       the character without internal leading, and zero asks for a default. */
    int16_t lfHeight;
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    /* The size includes the terminating zero, leaving 31 characters for the name. */
    char lfFaceName[LF_FACESIZE];
} LOGFONT, FAR* LPLOGFONT;

typedef struct tagTEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    /* The lowest bit is set for a variable-pitch font, the reverse of what FIXED_PITCH suggests,
       so don't test it with that constant. */
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
} TEXTMETRIC, FAR* LPTEXTMETRIC;

/* ---- GDI constants ------------------------------------------------------------------------------- */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

#define OBJ_PEN 1
#define OBJ_BRUSH 2

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3

#define TRANSPARENT 1
#define OPAQUE 2

/* In these raster codes bits 16 to 23 are a truth table, indexed by pattern * 4 + source * 2 +
   destination. SRCCOPY has 0xCC, with bits 2, 3, 6 and 7 set: exactly the cases where the source
   is 1. The whole 32-bit value must be passed, not the table alone. */
#define SRCCOPY 0x00CC0020L
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define SRCERASE 0x00440328L
#define NOTSRCCOPY 0x00330008L
#define NOTSRCERASE 0x001100A6L
#define MERGECOPY 0x00C000CAL
#define MERGEPAINT 0x00BB0226L
#define PATCOPY 0x00F00021L
#define PATPAINT 0x00FB0A09L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

/* One less than the code is a truth table indexed by pen * 2 + destination: R2_XORPEN gives 6,
   binary 0110, set where pen and destination differ. */
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_COPYPEN 13
#define R2_WHITE 16

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
/* Without this flag CreateDIBitmap does not use the passed bits, and the new bitmap's contents are
   undefined. */
#define CBM_INIT 0x00000004L

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0x00
#define FIXED_PITCH 0x01
#define VARIABLE_PITCH 0x02
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
/* Meaningful only when RASTERCAPS contains RC_PALETTE, as are the next two. */
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define RASTERCAPS 38
#define RC_PALETTE 0x0100

/* DrawText */
#define DT_TOP 0x0000
/* Zero, like DT_TOP, so it cannot be tested with &; it applies when neither DT_CENTER nor DT_RIGHT
   is set. */
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
/* Takes effect only together with DT_SINGLELINE, as does DT_BOTTOM. */
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

/* System icons */
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

/* ---- GDI ----------------------------------------------------------------------------------------- */
HDC WINAPI CreateCompatibleDC(HDC hdc);
BOOL WINAPI DeleteDC(HDC hdc);
int WINAPI SaveDC(HDC hdc);
BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
int WINAPI GetDeviceCaps(HDC hdc, int iCapability);
HGDIOBJ WINAPI GetStockObject(int fnObject);
/* Returns the object it replaces. Keep that and select it back before deleting the new object or
   the DC, since an object must not be deleted while selected. */
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ hgdiobj);
BOOL WINAPI DeleteObject(HGDIOBJ hgdiobj);
int WINAPI GetObject(HGDIOBJ hgdiobj, int cbBuffer, void FAR* lpvObject);
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT cbPlanes, UINT cbBits, const void FAR* lpvBits);
HBITMAP WINAPI CreateDIBitmap(HDC hdc, BITMAPINFOHEADER FAR* lpbmih, DWORD dwInit, const void FAR* lpvBits,
                              BITMAPINFO FAR* lpbmi, UINT fnColorUse);
int WINAPI SetDIBits(HDC hdc, HBITMAP hbmp, UINT uStartScan, UINT cScanLines, const void FAR* lpvBits,
                     BITMAPINFO FAR* lpbmi, UINT fuColorUse);
int WINAPI SetDIBitsToDevice(HDC hdc, int XDest, int YDest, int cx, int cy, int XSrc, int YSrc, UINT uStartScan,
                             UINT cScanLines, void FAR* lpvBits, BITMAPINFO FAR* lpbmi, UINT fuColorUse);
BOOL WINAPI BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc, int nXSrc, int nYSrc,
                   DWORD dwRop);
BOOL WINAPI PatBlt(HDC hdc, int nLeftRect, int nTopRect, int nwidth, int nheight, DWORD fdwRop);
HPALETTE WINAPI CreatePalette(const LOGPALETTE FAR* lplgpl);
UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY FAR* lppe);
UINT WINAPI GetNearestPaletteIndex(HPALETTE hpal, COLORREF clrref);
UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, PALETTEENTRY FAR* lppe);
HBRUSH WINAPI CreateSolidBrush(COLORREF clrref);
HBRUSH WINAPI CreateBrushIndirect(LOGBRUSH FAR* lplb);
HPEN WINAPI CreatePen(int fnPenStyle, int nWidth, COLORREF clrref);
HFONT WINAPI CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight, BYTE fbItalic,
                        BYTE fbUnderline, BYTE fbStrikeOut, BYTE fbCharSet, BYTE fbOutputPrecision,
                        BYTE fbClipPrecision, BYTE fbQuality, BYTE fbPitchAndFamily, LPCSTR lpszFace);
HFONT WINAPI CreateFontIndirect(const LOGFONT FAR* lplf);
/* Returns the previous position packed with x in the low word and y in the high word: (10, 20)
   comes back as 0x0014000A. */
DWORD WINAPI MoveTo(HDC hdc, int x, int y);
BOOL WINAPI LineTo(HDC hdc, int xEnd, int yEnd);
BOOL WINAPI Rectangle(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
COLORREF WINAPI SetPixel(HDC hdc, int nXPos, int nYPos, COLORREF clrref);
COLORREF WINAPI GetPixel(HDC hdc, int nXPos, int nYPos);
BOOL WINAPI TextOut(HDC hdc, int nXStart, int nYStart, LPCSTR lpszString, int cbString);
BOOL WINAPI ExtTextOut(HDC hdc, int nXStart, int nYStart, UINT fuOptions, const RECT FAR* lprc, LPCSTR lpszString,
                       UINT cbString, int FAR* lpDx);
/* The width is in the low word and the height in the high word, so neither can exceed 16 bits. */
DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR lpszString, int cbString);
BOOL WINAPI GetTextMetrics(HDC hdc, TEXTMETRIC FAR* lptm);
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF clrref);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF clrref);
COLORREF WINAPI GetBkColor(HDC hdc);
int WINAPI SetBkMode(HDC hdc, int fnBkMode);
int WINAPI GetBkMode(HDC hdc);
int WINAPI SetROP2(HDC hdc, int fnDrawMode);
int WINAPI IntersectClipRect(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
int WINAPI ExcludeClipRect(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
DWORD WINAPI SetWindowOrg(HDC hdc, int nXOrigin, int nYOrigin);
DWORD WINAPI GetCurrentPosition(HDC hdc);

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define ERROR 0

/* ---- Drawing and loading that USER exported on Windows 3.1 ------------------------------------ */
/* Each works on a DC or a GDI object alone, so GDI implements it here. */
HICON WINAPI LoadIcon(HINSTANCE hinst, LPCSTR pszicon);
BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON hicon);
BOOL WINAPI DestroyIcon(HICON hicon);
HBITMAP WINAPI LoadBitmap(HINSTANCE hinst, LPCSTR lpszBitmap);
int WINAPI FillRect(HDC hdc, const RECT FAR* lprc, HBRUSH hbr);
int WINAPI FrameRect(HDC hdc, const RECT FAR* lprc, HBRUSH hbr);
void WINAPI DrawFocusRect(HDC hdc, const RECT FAR* lprc);
/* Inverting the same rectangle twice restores the pixels; DrawFocusRect is likewise erased by a
   second identical call. */
void WINAPI InvertRect(HDC hdc, const RECT FAR* lprc);
int WINAPI DrawText(HDC hdc, LPCSTR lpsz, int cb, RECT FAR* lprc, UINT fuFormat);
BOOL WINAPI GrayString(HDC hdc, HBRUSH hbr, FARPROC gsprc, LPARAM lParam, int cch, int x, int y, int cx, int cy);
/* Selecting alone does not map the colours: call RealizePalette on the same DC afterwards, before
   drawing. The returned palette should be selected back before hpal is deleted. */
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL fPalBack);
UINT WINAPI RealizePalette(HDC hdc);

#ifdef __cplusplus
}
#endif

#endif /* !_WIN32 */
#endif /* WIN16_GDI_H */
